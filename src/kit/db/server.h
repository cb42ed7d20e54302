#pragma once
// A connection to the shop's database on a PostgreSQL server, through
// libpq, as kit/db's Db and its reading threads use it. Statements come in
// the file's dialect (kit/db/dialect.h), are prepared once per connection
// and run with bound values only; results are read as the file's are
// (Cells), so that what a window or the logic reads is the same on both.
//
// Saves are one at a time across every computer: each writing transaction
// takes one transaction-level lock first (begin), then re-checks and writes
// as on the file. Readings take no lock and read one snapshot each, so a
// reading never holds a save off.
#include "kit/db/db.h"
#include "kit/db/dialect.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

// The cells of one row of a server's result, as the file's engine would
// give them: a whole number, a REAL, a text, a BLOB (a sum past what a REAL
// keeps exactly, as its text) or null.
class ServerCells {
public:
    // The kinds of a result's columns, from the server's types.
    enum Kind : char { Whole = 'i', Real = 'f', Decimal = 'n', Text = 't', Truth = 'b', Bytes = 'y' };
    ServerCells(const pg_result* res, int row, const std::vector<Kind>* kinds)
        : res_(res), row_(row), kinds_(kinds) {}
    int count() const;
    bool isNull(int i) const;
    // The file engine's type number (SQLITE_INTEGER, SQLITE_FLOAT,
    // SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL).
    int type(int i) const;
    qint64 integer(int i) const;
    double real(int i) const;
    // A text's or BLOB's bytes (a sum past a REAL's reach: its exact text),
    // valid while the row is.
    QByteArrayView bytes(int i) const;

private:
    const pg_result* res_;
    int row_;
    const std::vector<Kind>* kinds_;
};

// What the server said went wrong, in the operator's words, as DbError: its
// code is the file engine's (busy, full, ...) for the same kind of failure.
// `reading` tells a select from a write.
DbError ServerError(const pg_result* res, pg_conn* conn, const QString& sql, bool reading);

// Where the server and the database are, for the caption and the messages:
// "数据库服务器 host:port 上的数据库 name". Never holds a password.
QString ServerPlace(const QString& conninfo);
// The server and the database in a few plain words ("host_port_name"), for
// the names of what a computer keeps of its own about that database.
QString ServerTag(const QString& conninfo);

class ServerLink {
public:
    // Connects; throws DbError in the operator's words (what is wrong with
    // the address, the server, the password or the rights, and what to do).
    // `running`: made while the program runs (a list's own connection),
    // which the next action makes again by itself, so a server away is told
    // without sending the operator to start the program again.
    explicit ServerLink(const QString& conninfo, bool running = false);
    ~ServerLink();
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

    const QString& conninfo() const { return conninfo_; }
    QString place() const;

    int exec(const QString& sql, const QVariantList& params);
    // A write inside a transaction whose answer nothing waits for: it goes
    // to the server with the next statement that waits (a select, the
    // commit), in the same round trip. Its failure is told there, as its
    // own, and what follows it in the transaction is not run.
    void send(const QString& sql, const QVariantList& params);
    // The rows a write sent last changed, once its answer is in.
    int lastChanged();
    void execScript(const QString& script);
    // A script in the server's own words, run as it is.
    void execNative(const QString& script);
    // At most `limit` rows (all when negative).
    Result query(const QString& sql, const QVariantList& params, qsizetype limit = -1);
    // Several selects in one round trip, their results in the same order.
    QList<Result> queryAll(const QList<Select>& selects);
    // Each row in turn, read as it comes; a statement run meanwhile on this
    // connection first takes the rest of the rows in.
    QSharedPointer<const Columns> forEachRow(const QString& sql, const QVariantList& params,
                                             const std::function<void(const Cells&)>& row);
    // The columns of a select, without running it. Throws DbError.
    QSharedPointer<const Columns> describe(const QString& sql, const QVariantList& params);
    qint64 lastInsertId();
    bool inTransaction() const;
    // Begins a transaction. A writing one takes the save lock first,
    // waiting up to `waitMs` and telling `waited` (ms so far, ms left,
    // false) about every 100 ms and once more (true) when the wait is over;
    // then throws DbError (busy) with the transaction undone. Nothing goes
    // to the server before the transaction's first statement, which
    // travels with the begin and the lock.
    using LockWaited = std::function<void(qint64 ms, qint64 leftMs, bool over)>;
    void begin(bool writing, int waitMs, LockWaited waited);
    // Begins one reading transaction on one snapshot: every statement up to
    // the commit reads the database as it was at the first.
    void beginSnapshot();
    // Commits. A transaction that wrote writes its mark (SaveMarksTable)
    // with the commit, unless `unmarked`. When the answer never comes (the
    // link broke on its way), the mark is looked for on a connection made
    // again once the one that sent it is gone: found goes on as done, absent
    // throws DbError, and when it cannot be learnt within a bound (the
    // server still away) CommitInDoubt, the save kept to be settled later
    // (settleLostSave).
    void commit(bool unmarked = false);
    void rollback();
    void clearCache();
    // Steps a select for a reading thread: each row to `row` until it
    // returns false; gives up quietly once `stop` is set.
    void read(const QString& sql, const QVariantList& params, int columns, const std::atomic<bool>* stop,
              const std::function<bool(const Cells&)>& row);
    // Asks the server to stop what this connection runs (another thread may ask).
    void interrupt();
    // While set, `goOn` is asked about every tenth of a second while a
    // statement runs; false stops it. Empty: never asked.
    void askWhileRunning(std::function<bool()> goOn);
    // Takes many rows into `table` (its `columns`, in order) by COPY, in
    // COPY's text format: each row a line ending in '\n'. copyEnd() throws
    // DbError when the server refused a row; copyAbort() gives the rows up.
    void copyBegin(const QString& table, const QStringList& columns);
    // Reads the rows of a select by COPY in the binary format (no value is
    // made text on either side) and hands each to `row` as forEachRow does;
    // nothing else runs on the connection meanwhile. False, with nothing
    // read, when a column is of another kind than whole numbers, doubles,
    // truths, texts and bytes. Throws DbError.
    bool copyOut(const QString& sql, const std::function<void(const Cells&)>& row);
    void copyPut(const char* data, int size);
    void copyEnd();
    void copyAbort();
    // How many times this connection has sent the server something and
    // waited for its answer: what a network's latency multiplies.
    qint64 roundTrips() const { return roundTrips_; }

    // What became of a save whose commit lost its answer.
    enum class Outcome { Committed, Aborted, Unknown };
    // Whether a save whose commit was in doubt is kept, not settled yet.
    bool lostSaveKept() const { return lost_.has_value(); }
    // Settles the save kept, trying for up to `ms`: Unknown while the
    // server cannot be asked (it stays kept), else what became of it.
    Outcome settleLostSave(int ms);

private:
    struct Prepared;
    struct Stream;
    struct Queued;
    pg_conn* conn_ = nullptr;
    QString conninfo_;
    std::unordered_map<std::string, std::unique_ptr<Prepared>> cache_;
    int named_ = 0;
    qint64 lastInsertId_ = 0;
    // The select being read row by row, if any.
    Stream* stream_ = nullptr;
    // Which columns never hold NULL, read from the catalogue when first
    // needed; forgotten at every change of the schema.
    std::optional<ColumnNulls> nulls_;
    const ColumnNulls& columnNulls();
    std::function<bool()> goOn_;
    // The result of what was sent, waiting in short turns and asking goOn_.
    pg_result* awaitResult();
    // What was sent in pipeline mode and waits for its answer, in order.
    std::vector<Queued> queue_;
    // A transaction begun whose begin has not gone to the server yet.
    enum class Pending { None, Reading, Writing } pendingBegin_ = Pending::None;
    int lockWaitMs_ = 0;
    LockWaited lockWaited_;
    qint64 roundTrips_ = 0;
    int lastChanged_ = 0;
    // The tables that have an id column, read once a connection.
    std::optional<std::unordered_map<std::string, bool>> idTables_;
    // Puts a statement into the pipeline (and its prepare, when new);
    // returns its place in queue_.
    size_t enqueue(const QString& sql, const QVariantList& params, int kind, qsizetype limit = -1);
    // Sends what the pipeline holds with the pending begin, if any.
    void enterPipeline();
    // Sends the queue and takes every answer in: one round trip. Throws the
    // first statement's failure, after every answer is in.
    std::vector<Queued> sync();
    // Whether the failure the last sync threw is a lost answer (the link
    // broke), so that what the statements sent did is not known.
    bool syncLost_ = false;
    // Leaves the connection free for a statement outside the pipeline:
    // the rows streamed taken in, the pipeline synced, a pending begin sent.
    void settle();
    // The savepoint that began the transaction, if one did.
    QString outerSavepoint_;
    // The connection as the server knows it, read when it is made: its
    // process, when that started and when the server started (their
    // microseconds since 1970), and whether the shop has the saves' marks.
    int backend_ = 0;
    QByteArray backendStarted_, serverStarted_;
    std::optional<bool> marks_;
    // Sets the session up and reads the above, in one round trip.
    void startSession();
    // Whether the marks' table is there, asked again after a change of
    // the schema.
    bool marksTable();
    // The open transaction has written (or changed the schema), and has
    // made or dropped a table.
    bool wrote_ = false, tablesChanged_ = false;
    // A save whose commit lost its answer: its mark and the connection that
    // sent it, to tell whether that connection can still commit it.
    struct LostSave {
        QByteArray mark;
        int backend = 0;
        QByteArray backendStarted, serverStarted;
    };
    std::optional<LostSave> lost_;
    // Looks for the save's mark on a connection made again, once the
    // connection that sent it is gone, for up to `ms`.
    Outcome outcomeOf(const LostSave& save, qint64 ms);
    // Makes the lost connection again, giving up after `ms`.
    bool resetWithin(int ms);

    const Prepared& prepare(const QString& sql, const QVariantList& params);
    pg_result* run(const Prepared& p, const QVariantList& params, const QString& sql);
    void sendStreamed(const Prepared& p, const QVariantList& params, const QString& sql);
    // Takes the rest of the select being read in, so that the connection is free.
    void takeStreamIn();
    void reconnectIfLost();
    bool hasIdColumn(const QString& table);
    void simple(const char* sql);
    // A statement that makes, changes or drops a table, an index, a view or
    // a trigger, in the server's words.
    void schema(const QString& sql, const SchemaObject& o);
};

// The kinds of the columns of a result.
std::vector<ServerCells::Kind> ServerKinds(const pg_result* res);
// The columns of a result, by their names.
QSharedPointer<const Columns> ServerColumns(const pg_result* res);
