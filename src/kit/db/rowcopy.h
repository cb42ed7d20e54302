#pragma once
// Rows of one database put into another of either engine, value for value:
// a whole number stays that number, a REAL the same double (a server is
// handed the shortest text that reads back as it), a text the same bytes.
// What tables there are and which columns they have is the caller's.
#include "kit/db/db.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Cells;
struct sqlite3_stmt;

// Writes many rows into one table, as fast as the engine takes them: into a
// file by one prepared insert, into a server by COPY. The rows belong to the
// connection's open transaction; on a server nothing else runs on the
// connection until finish(). Left unfinished, the rows are given up (and on
// a server the transaction fails: the caller's guard rolls it back).
class RowWriter {
public:
    // Throws DbError.
    RowWriter(Db& db, const QString& table, const QStringList& columns);
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // One row, its cells in the columns' order. A value the target's column
    // cannot keep as it is (a text where a server keeps whole numbers, a
    // NaN a file would keep as null), a figure that is no amount either way
    // (NaN, an infinity, one past the range Currency computes) or a rule of
    // the target it breaks (a column that may not be empty, a key already
    // there) is refused with RowRefused naming the table, the row and the
    // column.
    void add(const Cells& row);
    // Throws DbError.
    void finish();
    qint64 rows() const { return rows_; }

private:
    // What a server's column keeps.
    enum class Kind : char { Whole, Real, Text, Other };
    void addToServer(const Cells& row);
    // "表 t 的第 n 行（id 为 …）": the row being added.
    QString whichRow(const Cells& row, int column) const;
    [[noreturn]] void refuse(const Cells& row, int column, const QString& why) const;
    // The file's engine refused the row for a rule of the table.
    [[noreturn]] void refuseBrokenRule(const Cells& row);
    void flush();

    Db& db_;
    QString table_;
    QStringList columns_;
    QString sql_;
    sqlite3_stmt* st_ = nullptr;
    std::vector<Kind> kinds_;
    QByteArray buffer_;
    bool copying_ = false;
    qint64 rows_ = 0;
};

// A row the target cannot take as it is, named (table, row, column) with
// what is wrong with it; what to do about it is the caller's to say.
class RowRefused : public DbError {
public:
    using DbError::DbError;
};

// A copy stopped by its source, not by what it writes: the source's error
// as it was (a server gone, a page of a file that cannot be read).
class CopySourceFailed : public DbError {
public:
    explicit CopySourceFailed(const DbError& e) : DbError(e) {}
};

// Copies every row of `table` (its `columns`) from `from` into the same
// table of `to`, in the order of `order` (the table's key, so that a file
// takes them one after another) when given; returns how many. `tick` hears
// the number copied so far now and then. Throws DbError, RowRefused,
// CopySourceFailed when reading failed.
qint64 CopyRows(Db& from, Db& to, const QString& table, const QStringList& columns, const QString& order = {},
                const std::function<void(qint64)>& tick = {});
