#pragma once
// The rows of one select, held in memory with a current row, as a list
// window shows them. A dialog appends to or edits the current row and posts
// it; the post writes the row back to its table by `id`, so the list shows
// the change without loading again.
#include "kit/db/db.h"

#include <QObject>

#include <optional>

class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Browse, Insert, Edit };
    struct SortKey {
        QString column;
        bool ascending = true;
    };

    explicit DataSet(Db& db, QObject* parent = nullptr);

    Db& db() const { return db_; }
    // The table that post and remove write to.
    void setTable(const QString& table) { table_ = table; }
    QString table() const { return table_; }

    void open(const QString& sql, const QVariantList& params = {});
    // open() of a list on show: the rows held are let go before the select
    // is read, so a long list is never held twice, and the views hear of the
    // change once. A failure leaves the dataset closed and throws.
    void reload(const QString& sql, const QVariantList& params = {});
    // Runs the last select again, keeping the current row where it can.
    void refresh();
    // Puts the first row of `sql` (a select of the same columns that finds
    // the current row again) in place of the current row, so the rest of the
    // list, its order and the condition it was loaded with stay. False when
    // the select finds nothing; the row is then left as it was.
    bool refreshCurrent(const QString& sql, const QVariantList& params);
    void close();
    bool isOpen() const { return !columns_.isNull(); }
    QString sql() const { return sql_; }

    int rowCount() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    const Columns& columns() const { return *columns_; }
    QSharedPointer<const Columns> columnsPtr() const { return columns_; }
    const Row& row(int i) const { return rows_.at(i); }
    const QList<Row>& rows() const { return rows_; }

    // -1 when empty.
    int current() const { return current_; }
    void setCurrent(int i);
    const Row& currentRow() const;
    // Looks the value up in the pending row while inserting or editing.
    QVariant value(QStringView column) const;
    QString text(QStringView column) const { return value(column).toString(); }

    // Sorts the loaded rows; equal keys keep their order. Null sorts first.
    void sort(const QList<SortKey>& keys);
    // The sum of a column over the loaded rows.
    Currency sum(QStringView column) const;

    State state() const { return state_; }
    void append();
    void edit();
    void setValue(QStringView column, const QVariant& v);
    // Writes the pending row: INSERT of the columns set, or UPDATE of the
    // columns changed WHERE id = the row's id, and takes the table's columns
    // back as stored. Inside a transaction that rolls back later, the list
    // returns to what it held. Throws DbError.
    void post();
    void cancel();
    // Deletes the current row from its table and from the list.
    void removeCurrent();

signals:
    void reset();
    void rowChanged(int row);
    void rowInserted(int row);
    void rowRemoved(int row);
    void currentChanged(int row);

private:
    void readBack(Row& row);
    void undoOnRollback(const QVariant& id, std::optional<Row> before);

    Db& db_;
    QString table_;
    QString sql_;
    QVariantList params_;
    QSharedPointer<const Columns> columns_;
    QList<Row> rows_;
    int current_ = -1;
    State state_ = State::Browse;
    Row pending_;
    QList<int> changed_;
};
