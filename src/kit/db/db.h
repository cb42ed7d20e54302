#pragma once
// The one connection to the encrypted database file, with bound parameters
// only. A value is never joined into SQL text: every `?` gets a bound value.
#include "kit/db/currency.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class Cells;
class ServerLink;

// An error of the database, carrying its own text. One the engine raised
// says what failed in the program's words with the database's reason; the
// statement is kept apart (sql()), for the developer, never for a box.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()) {}
    DbError(const QString& message, int code, const QString& sql, bool readers = false)
        : std::runtime_error(message.toStdString()), code_(code), sql_(sql), readers_(readers) {}
    QString text() const { return QString::fromStdString(what()); }
    // The engine's primary result code; 0 for the program's own errors.
    int code() const { return code_; }
    const QString& sql() const { return sql_; }
    // Another connection held the file past the busy timeout.
    bool busy() const;
    // Busy while this connection held the write lock: only computers reading
    // (a list, a print, a backup) can have held it off.
    bool readers() const { return readers_; }

private:
    int code_ = 0;
    QString sql_;
    bool readers_ = false;
};

// A commit whose answer never came (the link to the server broke on its
// way) and whose outcome could not be learnt afterwards: the save may be
// in. Its words say so and name what to look for before it is entered
// again; they never tell the operator simply to try again.
class CommitInDoubt : public DbError {
public:
    using DbError::DbError;
};

// What became of a save whose commit was in doubt, learnt since, in the
// operator's words. The next save begun on the connection settles it
// first and, once it is known, throws this instead of doing its own work,
// which is then done again.
class SaveSettled : public DbError {
public:
    SaveSettled(const QString& message, bool saved) : DbError(message), saved_(saved) {}
    bool saved() const { return saved_; }

private:
    bool saved_;
};

// The table of every save's own mark (db/schema.sql: a random identity and
// its place among the saves), which settles a save whose commit lost its
// answer: the kit's own, as the engine's sequences are.
inline const QString SaveMarksTable = QStringLiteral("bcjl");

// Who held the file: a computer saving holds the write lock; computers
// reading keep a save that holds it from committing.
inline const QString BusySaving = QStringLiteral("另一台电脑正在保存数据");
inline const QString BusyReading = QStringLiteral("另一台电脑正在读取数据（查询、打印、备份或检查）");
// A busy text (DbBusyText, BusyTexts) as said of computers reading.
QString HeldByReaders(const QString& busyText);

// What a statement says that failed for a part of the database's schema
// missing or changed (`what`: a table or view, a column, a function, the
// trigger that numbers a table's rows), after 读取数据失败： or
// 写入数据失败：. The start makes such a part again.
QString SchemaFaultText(const QString& what);

// What a save that waited in vain for another computer says.
inline const QString DbBusyText =
    QStringLiteral("另一台电脑正在保存数据，数据库忙，本单没有保存。请稍后再保存一次。");
// What other actions that waited in vain say: what was not done, and what
// to do now.
namespace BusyTexts {
inline const QString Removal =
    QStringLiteral("另一台电脑正在保存数据，数据库忙，本单没有删除。请稍后再删除一次。");
inline const QString Settlement =
    QStringLiteral("另一台电脑正在保存数据，数据库忙，这次结算没有保存。请稍后再结算一次。");
inline const QString TillLine =
    QStringLiteral("另一台电脑正在保存数据，数据库忙，刚才的商品没有录入或修改。请稍后再试一次。");
inline const QString TillClear =
    QStringLiteral("另一台电脑正在保存数据，数据库忙，表格内的商品没有删除。请稍后再删除一次。");
inline const QString TillOpen =
    QStringLiteral("另一台电脑正在保存数据，数据库忙，POS 销售窗口没有打开。请稍后再打开一次。");
inline const QString Start =
    QStringLiteral("另一台电脑正在使用或升级数据库文件，数据库忙，本软件没有打开。请稍后再打开一次。");
// A reading (a lookup, a check before an action) that waited in vain: it
// saved nothing, and what it was read for was not done.
inline const QString Reading =
    QStringLiteral("另一台电脑正在保存数据，数据库忙，数据没有读出，刚才的操作没有完成。请稍后再试一次。");
// A list's reading that waited in vain: the list is closed.
inline const QString List =
    QStringLiteral("另一台电脑正在保存数据，数据库忙，表格内的数据没有读出。请稍后再刷新或重新打开窗口。");
// The same for any other action: `what` was not `done` (保存, 删除, ...),
// and the operator does it again later.
QString Of(const QString& what, const QString& done);
} // namespace BusyTexts

// Names of the columns of a result, looked up without regard to case
// ("ID" and "id" are the same column).
class Columns {
public:
    explicit Columns(QStringList names);
    const QStringList& names() const { return names_; }
    int size() const { return static_cast<int>(names_.size()); }
    // -1 when absent.
    int find(QStringView name) const;
    // Throws DbError naming the column when absent.
    int index(QStringView name) const;

private:
    QStringList names_;
    QHash<QString, int> byName_;
};

// One row of a result: typed access by column name.
class Row {
public:
    Row() = default;
    Row(QSharedPointer<const Columns> columns, QVariantList values)
        : columns_(std::move(columns)), values_(std::move(values)) {}

    const Columns& columns() const { return *columns_; }
    const QVariantList& values() const { return values_; }
    QVariantList& values() { return values_; }
    bool has(QStringView name) const { return columns_ && columns_->find(name) >= 0; }

    QVariant value(QStringView name) const { return values_.at(columns_->index(name)); }
    QVariant value(int i) const { return values_.at(i); }
    void set(QStringView name, const QVariant& v) { values_[columns_->index(name)] = v; }
    bool isNull(QStringView name) const { return value(name).isNull(); }
    // Null reads as the empty text, 0, zero money and false.
    QString text(QStringView name) const { return value(name).toString(); }
    qint64 integer(QStringView name) const { return value(name).toLongLong(); }
    Currency money(QStringView name) const;
    bool boolean(QStringView name) const { return value(name).toLongLong() != 0; }

private:
    QSharedPointer<const Columns> columns_;
    QVariantList values_;
};

// All rows of a select.
struct Result {
    QSharedPointer<const Columns> columns;
    QList<Row> rows;
    bool empty() const { return rows.isEmpty(); }
    qsizetype size() const { return rows.size(); }
};

// A select and its values, one of several read together (Db::queryAll).
struct Select {
    QString sql;
    QVariantList params;
};

// Where a shop on a database server is: a libpq connection string or URI
// (QY_DATABASE_URL), with its password given the ways libpq takes one.
struct ServerAddress {
    QString conninfo;
    // Connected while the program runs (a second connection of a running
    // action): a server away is told without a restart of the program.
    bool running = false;
};

// Whom a server's refusals speak to: the program, which takes its address
// from QY_DATABASE_URL, is started again after a wrong one and connects
// again by itself after a server away; or a command run once (qyshopdb),
// which is given its address and is run again. For the whole process.
enum class ServerAudience { Program, Command };
void SetServerAudience(ServerAudience audience);

// Hears of a select read apart on the file, prepared and bound, before it
// is stepped: what a trace of the file's connection would show of it.
using ApartStatementWatcher = std::function<void(sqlite3_stmt*)>;

// A connection of a reading thread of its own (Db::readApart), to the same
// database as the connection it reads for.
class ApartLink {
public:
    virtual ~ApartLink() = default;
    // Steps the select and hands each row to `row` until it returns false;
    // gives up quietly once `stop` is set, also before the first row. A
    // result of another number of columns than `columns` is refused (the
    // database changed under a list). Throws DbError.
    virtual void read(const QString& sql, const QVariantList& params, int columns, const std::atomic<bool>* stop,
                      const std::function<bool(const Cells&)>& row, const ApartStatementWatcher* watcher) = 0;
    // Stops what it runs now; called from another thread.
    virtual void interrupt() = 0;
    // Reads what a first statement needs (the schema), ahead of it.
    virtual void touch() = 0;
};

class Db {
public:
    enum class Mode { OpenExisting, Create };
    // How long a connection waits for other computers before it gives up:
    // longer than the longest list of a shop of many years takes to read on
    // a busy machine, so that a save held off by computers reading waits for
    // them instead of being refused. Only a computer that stopped in the
    // middle of its work holds the file longer.
    static constexpr int WaitMs = 60000;
    // A wait for other computers that lasts longer than this is told to
    // the watcher (watchWaits), so that the operator sees why nothing moves.
    static constexpr int TellWaitAfterMs = 1000;
    // A wait of the connection's own thread for other computers, as the
    // watcher hears of it: how long its save has waited so far (its earlier
    // waits in the same transaction and this one), how much longer this
    // wait may last, and whether computers reading hold it off (this
    // connection holds the write lock) or one saving. `over` once the
    // statement that waited has ended, however it ended.
    struct Wait {
        qint64 ms = 0;
        qint64 leftMs = 0;
        bool readers = false;
        bool over = false;
    };
    using WaitWatcher = std::function<void(const Wait&)>;
    // Heard by every connection's waits, on the thread that waits, from
    // TellWaitAfterMs on, again at each further second, and once over.
    // While the watcher runs, a statement on the waiting connection is
    // refused as busy (the engine takes none there). Empty: nobody hears.
    static void watchWaits(WaitWatcher watcher);
    // Opens the file with the password; throws DbError when it does not
    // open with it (wrong password, not a database, missing).
    Db(const QString& path, const QString& password, Mode mode = Mode::OpenExisting);
    // Connects to the database on a server; throws DbError saying what is
    // wrong (the address, the server, the password, the rights) and what to do.
    explicit Db(const ServerAddress& server);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Runs one statement; returns the number of rows it changed.
    int exec(const QString& sql, const QVariantList& params = {});
    // Runs a write whose count of changed rows nobody needs. On a server,
    // inside a transaction, it travels with the next statement that waits
    // for an answer (or the commit) instead of making a round trip of its
    // own; a failure is told then, as this statement's, and nothing after
    // it is written. On the file it runs at once, as exec().
    void write(const QString& sql, const QVariantList& params = {});
    // Waits for the answers of the writes sent so far (write()), throwing
    // the first failure: before something outside the database is done on
    // the strength of them. On the file they have their answers already.
    // A transaction on a server not begun there yet begins now, its save
    // lock taken: before something is done that needs it held.
    void awaitWrites();
    // Runs a script of several statements without parameters (schema, seed).
    void execScript(const QString& sql);
    // Runs a script written in the server's own words, as it is (a
    // server's schema); only on a server.
    void execNative(const QString& script);
    Result query(const QString& sql, const QVariantList& params = {});
    // Runs several selects, none of which needs another's answer, and gives
    // their results in the same order: on a server in one round trip.
    QList<Result> queryAll(const QList<Select>& selects);
    // One select run for each list of values (queryAll).
    QList<Result> queryEach(const QString& sql, const QList<QVariantList>& paramsEach);
    std::optional<Row> first(const QString& sql, const QVariantList& params = {});
    // The first column of the first row; a null QVariant when there is none.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    qint64 count(const QString& sql, const QVariantList& params = {}) {
        return scalar(sql, params).toLongLong();
    }
    qint64 lastInsertId() const;
    // How many times the connection has waited for a server's answer (0 on
    // the file): what a network between the computer and the server
    // multiplies. For the tests and the benchmarks that hold saves to it.
    qint64 roundTrips() const;
    bool inTransaction() const;
    // Puts back the connection's own wait for other computers (WaitMs),
    // after a stretch of work that waited its own way.
    void waitAsUsual();
    // How long the connection's own wait lasts (WaitMs unless a WaitAtMost
    // shortens it). Never shorten it with PRAGMA busy_timeout: that drops
    // the connection's wait, and putting the pragma back leaves none at all.
    int waitMs() const { return waitMs_; }
    // The thread that uses this connection (the window's) notes that it
    // waits: for the file, or for a list of its own to be read. A list's
    // reading does not wait for that thread to take its rows meanwhile, as
    // what it waits for may be waiting for the reading.
    void noteWaiting();
    // Whether it waits now (it noted so a moment ago).
    bool waiting() const;
    // The file; empty for a database on a server.
    QString path() const { return path_; }
    // Whether the database is on a server. Only the kit and what copies the
    // database as a whole (backup, restore, moving a shop) ask.
    bool onServer() const { return server_ != nullptr; }
    // Where the database is, in the operator's words: the file, or the
    // server and the database on it (never a password).
    QString place() const;
    // Where a database shared on a server is, for the main window's
    // caption; empty for a file, which is beside the program.
    QString sharedPlace() const;
    // The server's connection string, for a second connection to the same
    // database; empty for a file.
    QString conninfo() const;
    // Where this computer keeps a small file of its own that belongs to this
    // database (`name`, e.g. "notes.txt"): beside the database file; for a
    // database on a server, in `localFolder`, its name carrying the server
    // and the database (never a password), so that each database a computer
    // works on has its own.
    QString localFile(const QString& name, const QString& localFolder) const;
    // A second connection to the same database (the same file with the same
    // password, or the same server database): another computer's, or a
    // thread's of its own. Throws DbError.
    std::unique_ptr<Db> another() const;
    // The tables of a database on a server that the role signed in cannot
    // read and write (a file's rights are the file's: none here).
    QStringList unwritableTables();
    // Whether the database has the table `name` (lower case), whatever the
    // role signed in may do with it.
    bool hasTable(const QString& name);
    // The file engine's own handle, for what only a file has (its page
    // copy, its query plans); null on a server.
    sqlite3* handle() const { return db_; }
    // Drops prepared statements, as before closing or VACUUM.
    void clearCache();
    // While set, `goOn` is asked now and then while a statement runs: on the
    // file every so many steps of its engine, on a server about every tenth
    // of a second of waiting for its answer. False stops the statement,
    // which fails as interrupted. Empty: never asked.
    void askWhileRunning(std::function<bool()> goOn);
    // Names what the open transaction does, in the operator's words, a
    // verb and what it acts on ("保存采购入库单", "删除单据“RK…”"): a commit
    // in doubt says it, and so do the words of its settling. The first named
    // in a transaction stays (a bill before its money record); unnamed, the
    // transaction takes the name of the SaveNamed that lives.
    void nameSave(const QString& what);
    // Names the number of the bill the open transaction saves: a commit in
    // doubt that is found saved gives it. The first named stays.
    void nameBill(const QString& billNo);
    // The open transaction writes no mark of its own: a whole shop copied
    // into a new database, which is then the source row for row.
    void leaveUnmarked();
    // What became of a save whose commit was in doubt (on a server whose
    // answer to it was lost, and not learnt within the commit's bound).
    struct SettledSave {
        enum class Outcome { None, Saved, NotSaved, Unknown };
        // None: no save is in doubt (never on the file).
        Outcome outcome = Outcome::None;
        // What became of it and what to do, in the operator's words.
        QString words;
    };
    // Whether a save's commit is in doubt, not settled yet.
    bool saveInDoubt() const;
    // The save in doubt, by a number the connection gives it (never given
    // twice); 0 when none.
    quint64 saveInDoubtId() const;
    // Settles that save now, when the server answers: it was saved, or not.
    // Unknown while the server cannot be asked (the save stays in doubt).
    // Every save begun settles it first (SaveSettled).
    SettledSave settleSaveInDoubt();
    // What became of save `id` (saveInDoubtId): settled now while it is
    // still in doubt, else as it was settled since by whatever action did
    // (a window that keeps the save's bill learns it so); None when the
    // connection knows nothing of it.
    SettledSave settleSave(quint64 id);
    // Runs `undo` when the open transaction rolls back, so that what was
    // kept in memory of its writes goes back too; forgotten at commit.
    // Outside a transaction there is nothing to undo and nothing is kept.
    void onRollback(std::function<void()> undo);
    // Steps a select and hands each row to `row` as Cells: for a caller that
    // keeps rows its own way, with no QVariant made. Returns the result's
    // columns. Throws DbError.
    QSharedPointer<const Columns> forEachRow(const QString& sql, const QVariantList& params,
                                             const std::function<void(const Cells&)>& row);
    // Steps a select of whole tables for a copy, as forEachRow, with
    // nothing else run on the connection until it ends: a server sends the
    // rows by COPY in its binary format, no value made text. Throws DbError.
    void copyEachRow(const QString& sql, const std::function<void(const Cells&)>& row);
    // The columns a select would give, without reading a row: a select that
    // cannot run fails here. Throws DbError.
    QSharedPointer<const Columns> columnsOf(const QString& sql, const QVariantList& params);
    // Throws the connection's last error for `sql`; `st` tells a read from a write.
    [[noreturn]] void fail(const QString& sql, sqlite3_stmt* st = nullptr) const;

    // A select still being stepped keeps the file's read lock, and one
    // reading: a write on this connection would show it half of its own
    // change. So every write first reads such selects to their end through
    // the `finish` they left here, which also takes them off.
    void addOpenRead(const void* reader, std::function<void()> finish);
    void removeOpenRead(const void* reader);
    void finishOpenReads();

    // Runs `task` on a thread of its own with a connection of its own to this
    // file, opened with the same password on first use and kept for the next
    // task: a long select is then read while the window goes on. A few run
    // at once; more wait their turn. The task gets the connection, or null
    // and the reason in the operator's words when it did not open (or the
    // file is being closed). A task must not outlive the Db: its owner ends
    // it first (interrupting the connection it was given). True when
    // a thread takes the task at once, false when it waits its turn.
    using ApartTask = std::function<void(ApartLink* connection, const QString& failure)>;
    bool readApart(ApartTask task);
    // Opens two reading connections ahead, on their threads: working out a
    // key from the password and reading the schema take tens of
    // milliseconds, which neither a list nor the detail of its first row,
    // read apart at once, then need wait for.
    void readAhead();
    // Hears of each select read apart for this connection's lists, prepared
    // and bound, before it is stepped, on the reading thread: what a trace
    // of this connection would show of them. Empty: nobody hears.
    using ApartWatcher = ApartStatementWatcher;
    void watchApart(ApartWatcher watcher) {
        apartWatcher_ = watcher ? std::make_shared<const ApartWatcher>(std::move(watcher)) : nullptr;
    }
    std::shared_ptr<const ApartWatcher> apartWatcher() const { return apartWatcher_; }
    // Makes a connection that reads apart wait for other computers twice as
    // long as a save may wait for readers (a reading can wait behind such a
    // save), giving up at once when `stop` is set. Called on the connection's
    // own thread; `stop`, when given, must live until called again without.
    static void waitApart(sqlite3* connection, const std::atomic<bool>* stop = nullptr);
    // Whether a select run apart reads what one run here would: nothing of
    // this connection's own is left out (an open transaction's writes, a
    // file in memory that only it sees).
    bool readableApart() const;
    // The error the engine left on `connection` for `sql`, in the operator's
    // words, as fail() gives it; `st` tells a read from a write.
    static DbError errorOf(sqlite3* connection, const QString& sql, sqlite3_stmt* st = nullptr);
    // Binds `params` to a statement of any connection. Throws DbError.
    static void bindTo(sqlite3_stmt* st, const QVariantList& params, const QString& sql);

private:
    class Readers;
    class WaitEnd;
    friend class Transaction;
    friend class Snapshot;
    friend class RowWriter;
    void rolledBack();
    // Steps a write to its end; the number of rows it changed.
    int step(sqlite3_stmt* st, const QVariantList& params, const QString& sql);
    // Whether a write run outside a transaction is run in one of its own,
    // so that a wait at its commit is known to be for computers reading.
    bool writesAlone(sqlite3_stmt* st, const QString& sql) const;
    void hearWait(qint64 waited);
    // The present wait is over: added to what the save has waited.
    void endWait();
    sqlite3_stmt* prepare(const QString& sql);
    void bind(sqlite3_stmt* st, const QVariantList& params, const QString& sql);
    sqlite3* db_ = nullptr;
    QString path_;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    std::vector<std::function<void()>> undo_;
    // The write lock is held, from the begin of a transaction up to its
    // commit or roll-back: what holds the connection off then is reading.
    bool writeLocked_ = false;
    // The present wait for other computers, from its first look; and what
    // the earlier waits of the present transaction (the save) took, in ms.
    QElapsedTimer waitingForOthers_;
    bool inWait_ = false;
    qint64 waitedBefore_ = 0;
    int waitMs_ = WaitMs;
    friend class WaitAtMost;
    // The whole seconds of the present wait last told to the watcher; -1
    // when this wait was not told.
    qint64 toldSeconds_ = -1;
    bool hearing_ = false;
    // When the connection's thread last noted that it waits, in ns of the
    // steady clock.
    std::atomic<qint64> noted_{0};
    std::vector<std::pair<const void*, std::function<void()>>> openReads_;
    // Opens the reading connections; held while the file is open.
    QByteArray key_;
    std::unique_ptr<Readers> readers_;
    std::shared_ptr<const ApartWatcher> apartWatcher_;
    std::unique_ptr<ServerLink> server_;
    std::function<bool()> goOn_;
    // What nameSave and nameBill named in the open transaction, and what
    // the SaveNamed living names.
    QString namedSave_, namedBill_, scopedSave_;
    friend class SaveNamed;
    bool unmarked_ = false;
    // The save whose commit is in doubt, until it is settled.
    struct Doubt {
        QString what, bill;
        quint64 id = 0;
    };
    std::optional<Doubt> doubt_;
    quint64 doubts_ = 0;
    // What became of each save in doubt settled since (few: each is a
    // commit that lost its answer).
    std::map<quint64, SettledSave> settled_;
    // What the open transaction does, in the operator's words.
    QString saveWhat() const;
    // The file: the row count of the connection's writes when the
    // transaction began; and, after the mark written with a commit, the
    // last row id inserted before it (the caller's) and the count then.
    qint64 changesAtBegin_ = 0;
    struct Marked {
        qint64 lastId = 0, changes = 0;
    };
    std::optional<Marked> marked_;
    // Writes the open transaction's mark on the file, when it wrote.
    void markOnFile();
    // Begins a transaction on the server; a writing one waits for the
    // saves of other computers as the file's connection does.
    void beginOnServer(bool writing);
};

// While it lives, the connection waits at most `ms` for other computers,
// then gives up busy as after its usual wait; then it waits as before. For
// work that would rather be done a little later than hold the window.
class WaitAtMost {
public:
    WaitAtMost(Db& db, int ms) : db_(db), before_(db.waitMs_) { db_.waitMs_ = std::min(ms, before_); }
    ~WaitAtMost() { db_.waitMs_ = before_; }
    WaitAtMost(const WaitAtMost&) = delete;
    WaitAtMost& operator=(const WaitAtMost&) = delete;

private:
    Db& db_;
    const int before_;
};

// While it lives, a transaction begun on the connection that names nothing
// itself (Db::nameSave) is named `what`: for an action whose writes each
// make a transaction of their own.
class SaveNamed {
public:
    SaveNamed(Db& db, const QString& what) : db_(db), before_(db.scopedSave_) { db_.scopedSave_ = what; }
    ~SaveNamed() { db_.scopedSave_ = before_; }
    SaveNamed(const SaveNamed&) = delete;
    SaveNamed& operator=(const SaveNamed&) = delete;

private:
    Db& db_;
    const QString before_;
};

// Converts a value for binding: Currency becomes its four-place number.
QVariant bindable(const Currency& c);

// A transaction on the connection. It begins unless one is already open (then
// it joins it and leaves commit and roll-back to the outer one); it commits
// only when told and rolls back when left without commit.
class Transaction {
public:
    // Immediate: other computers go on reading until the commit, which waits
    // for them and may fail busy. Exclusive: waits for them at the begin, so
    // that once it has begun nothing up to the commit can fail busy (for a
    // save that does something outside the database before it commits);
    // nobody else reads meanwhile.
    enum class Lock { Immediate, Exclusive };
    explicit Transaction(Db& db, Lock lock = Lock::Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    bool owns() const { return owner_; }

private:
    Db& db_;
    bool owner_ = false;
    bool done_ = false;
};

// While it lives, every reading on the connection reads one state of the
// database, whatever other computers commit meanwhile: on a server one
// REPEATABLE READ transaction that reads only; on the file one read
// transaction (its shared lock holds other computers' commits off, so only
// for a copy of a file no other computer writes, or a short reading). Joins
// a transaction already open. Nothing is written on the connection while it
// lives.
class Snapshot {
public:
    explicit Snapshot(Db& db);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

private:
    Db& db_;
    bool owner_ = false;
};
