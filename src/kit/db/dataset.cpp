#include "kit/db/dataset.h"

#include <QPointer>

#include <algorithm>
#include <numeric>

DataSet::DataSet(Db& db, QObject* parent) : QObject(parent), db_(db) {}

void DataSet::open(const QString& sql, const QVariantList& params) {
    Result r = db_.query(sql, params);
    sql_ = sql;
    params_ = params;
    columns_ = r.columns;
    rows_ = std::move(r.rows);
    state_ = State::Browse;
    current_ = rows_.isEmpty() ? -1 : 0;
    emit reset();
    emit currentChanged(current_);
}

void DataSet::reload(const QString& sql, const QVariantList& params) {
    // Nothing reads the list while the select runs: the views learn of the
    // new rows from the one reset below, or of none from close().
    rows_.clear();
    current_ = -1;
    try {
        open(sql, params);
    } catch (...) {
        close();
        throw;
    }
}

void DataSet::refresh() {
    if (sql_.isEmpty())
        return;
    int keep = current_;
    Result r = db_.query(sql_, params_);
    columns_ = r.columns;
    rows_ = std::move(r.rows);
    state_ = State::Browse;
    current_ = rows_.isEmpty() ? -1 : std::clamp(keep, 0, rowCount() - 1);
    emit reset();
    emit currentChanged(current_);
}

bool DataSet::refreshCurrent(const QString& sql, const QVariantList& params) {
    if (current_ < 0 || state_ != State::Browse)
        return false;
    Result r = db_.query(sql, params);
    if (r.rows.isEmpty())
        return false;
    if (r.columns->names() != columns_->names())
        throw DbError(QStringLiteral("the row read again has other columns than the list"));
    rows_[current_] = Row(columns_, r.rows.first().values());
    emit rowChanged(current_);
    return true;
}

void DataSet::close() {
    columns_.reset();
    rows_.clear();
    current_ = -1;
    state_ = State::Browse;
    emit reset();
    emit currentChanged(current_);
}

void DataSet::setCurrent(int i) {
    if (i < -1 || i >= rowCount() || i == current_)
        return;
    current_ = i;
    emit currentChanged(current_);
}

const Row& DataSet::currentRow() const {
    if (current_ < 0)
        throw DbError(QStringLiteral("no current row"));
    return rows_.at(current_);
}

QVariant DataSet::value(QStringView column) const {
    if (state_ != State::Browse)
        return pending_.value(column);
    return currentRow().value(column);
}

namespace {

// One sort key of one row, taken out of the QVariant once per sort.
struct SortValue {
    enum Kind : quint8 { Null, Number, Text } kind = Null;
    double number = 0;
    QString text;
};

int compareValues(const SortValue& a, const SortValue& b) {
    if (a.kind == SortValue::Null || b.kind == SortValue::Null)
        return a.kind == b.kind ? 0 : (a.kind == SortValue::Null ? -1 : 1);
    if (a.kind == SortValue::Number && b.kind == SortValue::Number)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    const QString& x = a.kind == SortValue::Text ? a.text : QString::number(a.number);
    const QString& y = b.kind == SortValue::Text ? b.text : QString::number(b.number);
    return QString::compare(x, y);
}

} // namespace

void DataSet::sort(const QList<SortKey>& keys) {
    if (keys.isEmpty() || rows_.size() < 2)
        return;
    const int n = rowCount();
    std::vector<std::vector<SortValue>> values(keys.size());
    std::vector<bool> ascending(keys.size());
    for (qsizetype k = 0; k < keys.size(); ++k) {
        int col = columns_->index(keys[k].column);
        ascending[k] = keys[k].ascending;
        auto& column = values[k];
        column.resize(n);
        for (int r = 0; r < n; ++r) {
            const QVariant& v = rows_[r].values().at(col);
            SortValue& sv = column[r];
            if (v.isNull()) {
                sv.kind = SortValue::Null;
            } else if (v.typeId() == QMetaType::QString) {
                sv.kind = SortValue::Text;
                sv.text = v.toString();
            } else {
                sv.kind = SortValue::Number;
                sv.number = v.toDouble();
            }
        }
    }
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) {
        for (size_t k = 0; k < values.size(); ++k) {
            int c = compareValues(values[k][l], values[k][r]);
            if (c != 0)
                return ascending[k] ? c < 0 : c > 0;
        }
        return false;
    });
    QList<Row> sorted;
    sorted.reserve(n);
    int newCurrent = current_ < 0 ? -1 : 0;
    for (int i = 0; i < n; ++i) {
        if (order[i] == current_)
            newCurrent = i;
        sorted.append(std::move(rows_[order[i]]));
    }
    rows_ = std::move(sorted);
    current_ = newCurrent;
    emit reset();
    emit currentChanged(current_);
}

Currency DataSet::sum(QStringView column) const {
    if (!columns_)
        return {};
    int c = columns_->index(column);
    Currency total;
    for (const Row& r : rows_) {
        QVariant v = r.value(c);
        if (!v.isNull())
            total += Currency::fromDouble(v.toDouble());
    }
    return total;
}

void DataSet::append() {
    if (!columns_)
        throw DbError(QStringLiteral("the list is not open"));
    QVariantList empty;
    for (int i = 0; i < columns_->size(); ++i)
        empty << QVariant();
    pending_ = Row(columns_, empty);
    changed_.clear();
    state_ = State::Insert;
}

void DataSet::edit() {
    pending_ = currentRow();
    changed_.clear();
    state_ = State::Edit;
}

void DataSet::setValue(QStringView column, const QVariant& v) {
    if (state_ == State::Browse)
        throw DbError(QStringLiteral("the row is not being edited"));
    int i = columns_->index(column);
    pending_.values()[i] = v;
    if (!changed_.contains(i))
        changed_.append(i);
}

void DataSet::post() {
    if (state_ == State::Browse)
        return;
    if (table_.isEmpty())
        throw DbError(QStringLiteral("the list has no table to write to"));
    const QStringList& names = columns_->names();
    int idCol = columns_->find(u"id");
    QVariantList params;
    if (state_ == State::Insert) {
        QStringList cols, marks;
        for (int i : changed_) {
            if (i == idCol)
                continue;
            cols << names[i];
            marks << QStringLiteral("?");
            params << pending_.value(i);
        }
        QString sql = cols.isEmpty() ? QStringLiteral("insert into %1 default values").arg(table_)
                                     : QStringLiteral("insert into %1 (%2) values (%3)")
                                           .arg(table_, cols.join(u','), marks.join(u','));
        db_.exec(sql, params);
        if (idCol >= 0) {
            pending_.values()[idCol] = db_.lastInsertId();
            readBack(pending_);
        }
        rows_.append(pending_);
        current_ = rowCount() - 1;
        state_ = State::Browse;
        if (idCol >= 0)
            undoOnRollback(pending_.value(idCol), std::nullopt);
        emit rowInserted(current_);
        emit currentChanged(current_);
        return;
    }
    if (idCol < 0)
        throw DbError(QStringLiteral("the list has no id column"));
    QStringList sets;
    for (int i : changed_) {
        if (i == idCol)
            continue;
        sets << names[i] + QStringLiteral("=?");
        params << pending_.value(i);
    }
    if (!sets.isEmpty()) {
        params << pending_.value(idCol);
        db_.exec(QStringLiteral("update %1 set %2 where id=?").arg(table_, sets.join(u',')), params);
        readBack(pending_);
    }
    Row before = rows_[current_];
    rows_[current_] = pending_;
    state_ = State::Browse;
    undoOnRollback(pending_.value(idCol), before);
    emit rowChanged(current_);
}

// What a dialog posts is whatever type its box gave (text, money, a bool);
// the row must hold what a load from the table would hold, or the grid, the
// footer sums and every later check read it differently.
void DataSet::readBack(Row& row) {
    auto stored = db_.first(QStringLiteral("select * from %1 where id=?").arg(table_), {row.value(u"id")});
    if (!stored)
        return;
    const Columns& from = stored->columns();
    for (int i = 0; i < from.size(); ++i) {
        int to = columns_->find(from.names().at(i));
        if (to >= 0)
            row.values()[to] = stored->value(i);
    }
}

// A post inside a transaction that later rolls back must not stay in the
// list: the row goes back to what it was, or away when it was appended.
void DataSet::undoOnRollback(const QVariant& id, std::optional<Row> before) {
    QPointer<DataSet> self(this);
    db_.onRollback([self, id, before = std::move(before)]() {
        if (!self)
            return;
        int idCol = self->columns_ ? self->columns_->find(u"id") : -1;
        if (idCol < 0)
            return;
        for (int i = 0; i < self->rowCount(); ++i) {
            if (self->rows_[i].value(idCol) != id)
                continue;
            if (before) {
                self->rows_[i] = *before;
                emit self->rowChanged(i);
            } else {
                self->rows_.removeAt(i);
                if (self->current_ >= self->rowCount())
                    self->current_ = self->rowCount() - 1;
                emit self->rowRemoved(i);
                emit self->currentChanged(self->current_);
            }
            return;
        }
    });
}

void DataSet::cancel() {
    state_ = State::Browse;
    changed_.clear();
}

void DataSet::removeCurrent() {
    const Row& r = currentRow();
    if (table_.isEmpty())
        throw DbError(QStringLiteral("the list has no table to write to"));
    db_.exec(QStringLiteral("delete from %1 where id=?").arg(table_), {r.value(u"id")});
    int gone = current_;
    QPointer<DataSet> self(this);
    db_.onRollback([self, gone, row = r]() {
        if (!self)
            return;
        int at = std::min(gone, self->rowCount());
        self->rows_.insert(at, row);
        self->current_ = at;
        emit self->rowInserted(at);
        emit self->currentChanged(at);
    });
    rows_.removeAt(gone);
    current_ = rows_.isEmpty() ? -1 : std::min(gone, rowCount() - 1);
    emit rowRemoved(gone);
    emit currentChanged(current_);
}
