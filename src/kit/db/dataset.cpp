#include "kit/db/dataset.h"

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

void DataSet::sort(const QList<SortKey>& keys) {
    if (keys.isEmpty() || rows_.size() < 2)
        return;
    QList<QPair<int, bool>> idx;
    for (const SortKey& k : keys)
        idx.append({columns_->index(k.column), k.ascending});
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    auto cmp = [](const QVariant& a, const QVariant& b) -> int {
        if (a.isNull() || b.isNull())
            return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
        bool an = a.typeId() != QMetaType::QString, bn = b.typeId() != QMetaType::QString;
        if (an && bn) {
            double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        return QString::compare(a.toString(), b.toString());
    };
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) {
        for (const auto& [col, asc] : idx) {
            int c = cmp(rows_[l].value(col), rows_[r].value(col));
            if (c != 0)
                return asc ? c < 0 : c > 0;
        }
        return false;
    });
    QList<Row> sorted;
    sorted.reserve(rows_.size());
    int newCurrent = current_ < 0 ? -1 : 0;
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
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
        if (idCol >= 0)
            pending_.values()[idCol] = db_.lastInsertId();
        rows_.append(pending_);
        current_ = rowCount() - 1;
        state_ = State::Browse;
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
    }
    rows_[current_] = pending_;
    state_ = State::Browse;
    emit rowChanged(current_);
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
    rows_.removeAt(gone);
    current_ = rows_.isEmpty() ? -1 : std::min(gone, rowCount() - 1);
    emit rowRemoved(gone);
    emit currentChanged(current_);
}
