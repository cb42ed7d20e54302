#pragma once
// The rows of one select, held in memory with a current row, as a list
// window shows them. A dialog appends to or edits the current row and posts
// it; the post writes the row back to its table by `id`, so the list shows
// the change without loading again.
//
// A list may hold years of rows, so they are kept by column, not as a
// QVariant per value: numbers unboxed, texts as their bytes in one buffer
// per column (a text met again shares its bytes), null as a bit. A `Row`
// handed out is made from that store when asked for and reads back the same
// types a query returns.
//
// A list shown on opening (reload) is read on a thread of its own, with a
// connection of its own, from the one statement stepped from its first row
// to its last: every row comes from the one reading of the file, the file
// is held no longer than stepping the rows takes (or a window busy with
// other work takes them), and the window goes on meanwhile. Another
// computer's save waits for the reading (Db::WaitMs). The rows are handed
// over in blocks: the first screen's at once (reload waits for them a
// moment, unless the list waits for a reading thread), the rest as they
// come, a bounded few on their way. What a view
// paints asks rowsIn(); everything else (the row count, a row beyond those
// in, a sum, a sort, a write) first waits for the rest.
#include "kit/db/db.h"

#include <QObject>
#include <QPair>

class ApartLink;
class Cells;

#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Browse, Insert, Edit };
    struct SortKey {
        QString column;
        bool ascending = true;
        bool operator==(const SortKey&) const = default;
    };

    // The rows in the order shown, each made when reached.
    class RowRange {
    public:
        class iterator {
        public:
            using difference_type = std::ptrdiff_t;
            using value_type = Row;
            iterator(const DataSet* set, int i) : set_(set), i_(i) {}
            Row operator*() const { return set_->row(i_); }
            iterator& operator++() {
                ++i_;
                return *this;
            }
            bool operator==(const iterator& o) const { return i_ == o.i_; }

        private:
            const DataSet* set_;
            int i_;
        };
        explicit RowRange(const DataSet* set) : set_(set) {}
        iterator begin() const { return {set_, 0}; }
        iterator end() const { return {set_, set_->rowCount()}; }
        qsizetype size() const { return set_->rowCount(); }

    private:
        const DataSet* set_;
    };

    explicit DataSet(Db& db, QObject* parent = nullptr);
    ~DataSet() override;

    Db& db() const { return db_; }
    // The table that post and remove write to.
    // A new table forgets the values of appended rows.
    void setTable(const QString& table) {
        table_ = table;
        appendValues_.clear();
    }
    QString table() const { return table_; }

    void open(const QString& sql, const QVariantList& params = {});
    // open() of a list on show: the rows held are let go before the select
    // is read, so a long list is never held twice, and the views hear of the
    // change once. A failure leaves the dataset closed and throws.
    void reload(const QString& sql, const QVariantList& params = {});
    // True while rows of the last reload() are still to come.
    bool isLoading() const { return reading_ != nullptr; }
    // Reads the rows still to come at once. Throws DbError, the list then
    // closed.
    void fetchAll() const;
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

    // Every row: reads those still to come first.
    int rowCount() const {
        fetchAll();
        return rowsIn();
    }
    // The rows read so far, what a view shows while the rest arrive.
    int rowsIn() const { return ordered_ ? static_cast<int>(order_.size()) : stored_; }
    bool isEmpty() const {
        if (rowsIn() == 0)
            fetchAll();
        return rowsIn() == 0;
    }
    const Columns& columns() const { return *columns_; }
    QSharedPointer<const Columns> columnsPtr() const { return columns_; }
    // A copy of row `i`, made from the store.
    Row row(int i) const;
    RowRange rows() const { return RowRange(this); }
    // One value of row `i` by the column's index, without making the row.
    QVariant cell(int i, int column) const;
    // The memory the loaded rows take: their store, the order of a sort
    // and the rows made for currentRow().
    qint64 bytesHeld() const;

    // -1 when empty.
    int current() const { return current_; }
    void setCurrent(int i);
    const Row& currentRow() const;
    // Looks the value up in the pending row while inserting or editing.
    QVariant value(QStringView column) const;
    QString text(QStringView column) const { return value(column).toString(); }

    // Sorts the loaded rows; equal keys keep their order. Null sorts first.
    void sort(const QList<SortKey>& keys);
    // The same sort for a list shown: a long list is sorted on a thread of
    // its own and the call returns at once, the rows shown as they were
    // until the order is put in place on the event loop's turn (sorted()),
    // so the window answers meanwhile. A later sort, a change of the rows or
    // a reload gives up the one still running; a list already in that order
    // is left as it is.
    void sortApart(const QList<SortKey>& keys);
    bool isSorting() const { return sortJob_ != nullptr; }
    // Gives up the sort still running, the rows left in their order.
    void stopSort();
    // From how many rows sortApart() sorts on a thread; below, the sort
    // takes less than a screen's paint and is done at once.
    void setSortApartFrom(int rows) { sortApartFrom_ = rows; }
    // The exact sum of a column over the loaded rows, whatever their order;
    // MoneyOverflow when it (or a figure) is past what Currency holds.
    Currency sum(QStringView column) const;

    State state() const { return state_; }
    // Values every row appended from now on starts with, as if set (the
    // computer that owns it); forgotten by setTable() and close().
    void setAppendValues(const QList<QPair<QString, QVariant>>& values) { appendValues_ = values; }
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
    // Rows read since the views last heard, appended after those they know.
    void rowsAppended();
    // Every row of the reload is in.
    void loaded();
    // Reading the rest of the rows failed: the list is closed.
    void loadFailed(const QString& text);
    // The order sortApart() asked for is in place.
    void sorted();

private:
    struct Column;
    struct TextShare;
    struct Block;
    struct Reading;
    struct Value;
    struct Copied;
    struct SortJob;
    // The sort's work, on whichever thread runs it; throws when given up.
    static void sortRows(SortJob& job);
    std::shared_ptr<SortJob> sortJob(const QList<SortKey>& keys) const;
    void applyOrder(const SortJob& job);
    void sortArrived(const std::shared_ptr<SortJob>& job);
    // The rows shown, their order or their values changed: a sort of them
    // still running is given up, and the list is no longer in its order.
    void rowsMoved();
    // Appends the statement's row to `store` as row `rows`.
    static void appendRow(const Cells& cells, std::vector<Column>& store, int rows, TextShare& share);
    // Appends a row whose values `next(i)` gives, column by column.
    template <class Next>
    static void appendValues(std::vector<Column>& store, int rows, TextShare& share, Next&& next);
    // The building thread's work: puts the rows the stepping thread copied
    // out in blocks and hands them over.
    static void buildApart(Reading& reading, Copied& copied);
    // Ends the building thread's work before the end, with `error` or when
    // the list stopped the reading: the stepping thread stops waiting for it.
    static void stopBuilding(Copied& copied, std::optional<DbError> error);
    // Appends the `n` rows of `from` to `to`, which holds `rows`.
    static void appendColumn(Column& to, int rows, Column&& from, int n);
    // The reading thread's work: steps the select and hands its rows over.
    static void readApart(const std::shared_ptr<Reading>& reading, ApartLink* connection, const QString& failure);
    // Puts the rows handed over in the store: those there, or, with `all`,
    // every row once the reading has ended. True when the last row is in,
    // the stream then ended. Throws DbError, the stream ended.
    bool takeArrived(bool all);
    // Rows were handed over: shown on the event loop's turn.
    void onArrived();
    // Stops the reload still being read and waits for its threads to let go.
    void endStream();
    void readBack(Row& row);
    void undoOnRollback(const QVariant& id, std::optional<Row> before);
    // The store: stored rows are appended and never move; the order shown
    // is the identity until a sort or a removal, then order_.
    void load(const QString& sql, const QVariantList& params);
    void clearStore();
    int stored(int i) const { return ordered_ ? order_[i] : i; }
    int appendStored(const Row& row);
    void setStored(int at, const Row& row);
    void insertShown(int i, int at);
    void removeShown(int i);
    void forgetMade() const;
    void remade(int i) const;

    Db& db_;
    QString table_;
    QString sql_;
    QVariantList params_;
    QSharedPointer<const Columns> columns_;
    std::vector<Column> store_;
    int stored_ = 0;
    bool ordered_ = false;
    std::vector<int> order_;
    // The rows currentRow() made, by the index shown, so that a reference
    // to one stays good while the list keeps its rows.
    mutable std::map<int, std::unique_ptr<Row>> made_;
    int current_ = -1;
    State state_ = State::Browse;
    Row pending_;
    QList<int> changed_;
    QList<QPair<QString, QVariant>> appendValues_;
    // The reload still being read, shared with the threads reading it.
    std::shared_ptr<Reading> reading_;
    // The keys the rows shown are sorted by; empty when not known to be.
    QList<SortKey> sortedBy_;
    std::shared_ptr<SortJob> sortJob_;
    std::thread sorter_;
    int sortApartFrom_ = 20000;
};
