#include "kit/db/db.h"
#include "kit/db/cells.h"
#include "kit/db/memtemp.h"
#include "kit/db/moneysum.h"
#include "kit/db/pagecipher.h"
#include "kit/db/param.h"
#include "kit/db/server.h"
#include "kit/text/systemerror.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

Columns::Columns(QStringList names) : names_(std::move(names)) {
    for (int i = 0; i < names_.size(); ++i) {
        QString key = names_[i].toLower();
        if (!byName_.contains(key))
            byName_.insert(key, i);
    }
}

int Columns::find(QStringView name) const {
    // Callers name a column as the select does, mostly in lower case: look
    // the name up as it is without copying it, and lower it only on a miss.
    auto it = byName_.constFind(QString::fromRawData(name.data(), name.size()));
    if (it != byName_.constEnd())
        return *it;
    return byName_.value(name.toString().toLower(), -1);
}

int Columns::index(QStringView name) const {
    int i = find(name);
    if (i < 0)
        throw DbError(QStringLiteral("no such column: ") + name.toString());
    return i;
}

Currency MoneyValue(const QVariant& v) {
    if (v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    if (v.typeId() == QMetaType::QString) {
        auto parsed = Currency::parse(v.toString());
        return parsed ? *parsed : Currency::fromDouble(v.toDouble());
    }
    // A whole number read as a double would lose digits past 2^53.
    if (v.typeId() == QMetaType::LongLong)
        return Currency(1) * v.toLongLong();
    return Currency::fromDouble(v.toDouble());
}

Currency Row::money(QStringView name) const {
    return MoneyValue(value(name));
}

namespace {

// What stopped the engine at the file itself (a full disk, the file-size
// limit, a write the disk refused), in the operator's words; empty for an
// error of the statement, whose own text says what was wrong.
QString fileCause(sqlite3* db, int code) {
    const int system = sqlite3_system_errno(db);
    switch (code & 0xff) {
    case SQLITE_FULL:
        return SystemErrorText(system == EDQUOT ? EDQUOT : ENOSPC);
    case SQLITE_IOERR:
        switch (system) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
        case EACCES:
        case EPERM:
        case EROFS:
        case EMFILE:
        case ENFILE:
            return SystemErrorText(system);
        default:
            return SystemErrorText(EIO);
        }
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件或它的临时文件");
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("数据库文件不能写入");
    case SQLITE_CORRUPT:
        return QStringLiteral("数据库文件已损坏");
    // A wrong password reads as a file that is no database at all.
    case SQLITE_NOTADB:
        return QStringLiteral("文件不是本软件的数据库，或者已损坏，或者数据库密码不对");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    default:
        return {};
    }
}

} // namespace

QVariant bindable(const Currency& c) {
    return QVariant::fromValue(c);
}

Db::Db(const QString& path, const QString& password, Mode mode) : path_(path) {
    if (mode == Mode::OpenExisting && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("打开数据库失败：文件“%1”不存在").arg(path), SQLITE_CANTOPEN, QString());
    int flags = SQLITE_OPEN_READWRITE | (mode == Mode::Create ? SQLITE_OPEN_CREATE : 0);
    QByteArray p = path.toUtf8();
    KeepTempFilesInMemory();
    CipherPagesQuickly();
    if (sqlite3_open_v2(p.constData(), &db_, flags, nullptr) != SQLITE_OK) {
        const int code = db_ ? sqlite3_errcode(db_) : SQLITE_NOMEM;
        const QString cause = db_ ? fileCause(db_, code) : QStringLiteral("内存不足");
        qWarning("opening %s: %s", qPrintable(path), db_ ? sqlite3_errmsg(db_) : "out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(QStringLiteral("打开数据库失败：") + (cause.isEmpty() ? QStringLiteral("无法打开数据库文件") : cause),
                      code, QString());
    }
    key_ = password.toUtf8();
    sqlite3_key(db_, key_.constData(), static_cast<int>(key_.size()));
    SortThroughTempFiles(db_);
    RegisterMoneySum(db_);
    // Wait for another computer's write before the first read too: the key
    // is only checked there, and a file another computer is committing to
    // is locked for that moment.
    waitAsUsual();
    char* err = nullptr;
    const int opened = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err);
    const int code = sqlite3_errcode(db_) & 0xff;
    if (opened != SQLITE_OK) {
        QString reason = QString::fromUtf8(err ? err : sqlite3_errmsg(db_));
        sqlite3_free(err);
        const QString cause = fileCause(db_, code);
        sqlite3_close(db_);
        db_ = nullptr;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            throw DbError(QStringLiteral("另一台电脑正在保存数据，数据库忙，请稍后再打开。"), code, QString());
        if (!cause.isEmpty())
            qWarning("opening %s: %s", qPrintable(path), qPrintable(reason));
        throw DbError(QStringLiteral("打开数据库失败：") + (cause.isEmpty() ? reason : cause), code, QString());
    }
}

Db::Db(const ServerAddress& server)
    : server_(std::make_unique<ServerLink>(server.conninfo, server.running)) {}

Db::~Db() {
    readers_.reset();
    clearCache();
    if (db_)
        sqlite3_close(db_);
}

QString Db::place() const {
    return server_ ? server_->place() : path_;
}

QString Db::sharedPlace() const {
    return server_ ? server_->place() : QString();
}

std::unique_ptr<Db> Db::another() const {
    if (server_)
        return std::make_unique<Db>(ServerAddress{server_->conninfo(), true});
    return std::make_unique<Db>(path_, QString::fromUtf8(key_));
}

QStringList Db::unwritableTables() {
    QStringList out;
    if (!server_)
        return out;
    // Privileges listed together ask whether any of them is held: each is
    // asked apart.
    for (const Row& r :
         query(QStringLiteral("select c.relname as name from pg_class c where c.relnamespace = "
                              "current_schema()::regnamespace and c.relkind = 'r' and not ("
                              "has_table_privilege(c.oid, 'SELECT') and has_table_privilege(c.oid, 'INSERT') and "
                              "has_table_privilege(c.oid, 'UPDATE') and has_table_privilege(c.oid, 'DELETE')) "
                              "order by c.relname"))
             .rows)
        out << r.text(u"name");
    return out;
}

bool Db::hasTable(const QString& name) {
    // A server's own catalogue: a database that is no shop has no
    // sqlite_master, and a role without rights may read pg_class still.
    return count(server_ ? QStringLiteral("select count(*) from pg_class where relnamespace = "
                                          "current_schema()::regnamespace and relkind = 'r' and relname = ?")
                         : QStringLiteral("select count(*) from sqlite_master where type='table' and name=?"),
                 {name}) > 0;
}

QString Db::conninfo() const {
    return server_ ? server_->conninfo() : QString();
}

QString Db::localFile(const QString& name, const QString& localFolder) const {
    if (!server_)
        return QFileInfo(path_).absoluteDir().filePath(name);
    const QFileInfo file(name);
    const QString suffix = file.suffix().isEmpty() ? QString() : u'.' + file.suffix();
    const QString tag = QString::fromLatin1(QUrl::toPercentEncoding(ServerTag(server_->conninfo()), {}, "%"));
    return QDir(localFolder).filePath(file.completeBaseName() + u'-' + tag + suffix);
}

void Db::clearCache() {
    if (server_) {
        server_->clearCache();
        return;
    }
    for (auto& [sql, st] : cache_)
        sqlite3_finalize(st);
    cache_.clear();
}

bool DbError::busy() const {
    return code_ == SQLITE_BUSY || code_ == SQLITE_LOCKED;
}

QString BusyTexts::Of(const QString& what, const QString& done) {
    return BusySaving + QStringLiteral("，数据库忙，") + what + QStringLiteral("没有") + done +
           QStringLiteral("。请稍后再") + done + QStringLiteral("一次。");
}

QString SchemaFaultText(const QString& what) {
    return QStringLiteral("数据库中缺少本软件要用的%1，或者它被改动了，本次操作没有完成。请退出并重新启动本软件，"
                          "启动时会修复数据库；仍然不行时，请让管理员用 qyshopdb check 检查数据库。")
        .arg(what);
}

namespace {

// The part of the schema the file's engine found missing, in the
// operator's words; empty for any other failure.
QString schemaPartMissing(const QString& reason) {
    static const std::pair<QString, QString> parts[] = {{QStringLiteral("no such table: "), QStringLiteral("表或视图 ")},
                                                        {QStringLiteral("no such column: "), QStringLiteral("栏目 ")},
                                                        {QStringLiteral("no such function: "), QStringLiteral("函数 ")}};
    for (const auto& [said, what] : parts)
        if (reason.startsWith(said))
            return what + reason.mid(said.size());
    return {};
}

} // namespace

QString HeldByReaders(const QString& busyText) {
    QString text = busyText;
    const qsizetype at = text.indexOf(BusySaving);
    return at < 0 ? text : text.replace(at, BusySaving.size(), BusyReading);
}

namespace {

// One look at the file. Looking often matters: while computers commit one
// after another, one that looked only every tenth of a second would find the
// file taken at nearly every look.
void lookAgainSoon() {
    QThread::usleep(500);
}

qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A connection reading apart is used by its one thread.
struct ApartWait {
    QElapsedTimer clock;
    const std::atomic<bool>* stop = nullptr;
};
thread_local ApartWait apartWait;

int waitApartForOthers(void*, int tries) {
    if (tries == 0)
        apartWait.clock.start();
    if ((apartWait.stop && apartWait.stop->load()) || apartWait.clock.elapsed() >= 2 * Db::WaitMs)
        return 0;
    lookAgainSoon();
    return 1;
}

Db::WaitWatcher& waitWatcher() {
    static Db::WaitWatcher watcher;
    return watcher;
}

} // namespace

// Once the statement that waited has ended: tells the watcher that a wait
// it heard of is over, and keeps what the wait took while the save goes on,
// so that a later wait of the same save is counted on from there.
class Db::WaitEnd {
public:
    explicit WaitEnd(Db& db) : db_(db) {}
    ~WaitEnd() {
        if (db_.hearing_)
            return;
        const qint64 waited = db_.waitedBefore_ + (db_.inWait_ ? db_.waitingForOthers_.elapsed() : 0);
        db_.endWait();
        if (!db_.inTransaction())
            db_.waitedBefore_ = 0;
        if (db_.toldSeconds_ < 0)
            return;
        db_.toldSeconds_ = -1;
        db_.hearing_ = true;
        try {
            waitWatcher()({.ms = waited, .leftMs = 0, .readers = false, .over = true});
        } catch (...) {
        }
        db_.hearing_ = false;
    }
    WaitEnd(const WaitEnd&) = delete;
    WaitEnd& operator=(const WaitEnd&) = delete;

private:
    Db& db_;
};

void Db::watchWaits(WaitWatcher watcher) {
    waitWatcher() = std::move(watcher);
}

void Db::hearWait(qint64 waited) {
    const qint64 ms = waitedBefore_ + waited;
    if (!waitWatcher() || hearing_ || ms < TellWaitAfterMs || ms / 1000 == toldSeconds_)
        return;
    toldSeconds_ = ms / 1000;
    hearing_ = true;
    try {
        // While a commit waits, the connection already counts as out of its
        // transaction; holding the write lock is what says readers hold it off.
        waitWatcher()({.ms = ms, .leftMs = std::max<qint64>(0, waitMs_ - waited), .readers = writeLocked_,
                       .over = false});
    } catch (...) {
    }
    hearing_ = false;
}

void Db::endWait() {
    if (inWait_)
        waitedBefore_ += waitingForOthers_.elapsed();
    inWait_ = false;
}

void Db::waitAsUsual() {
    if (server_)
        return;
    // Timed from the first look of each wait; a save that waits again
    // counts on from what its earlier waits took.
    sqlite3_busy_handler(
        db_,
        [](void* self, int tries) {
            auto* db = static_cast<Db*>(self);
            if (tries == 0) {
                db->endWait();
                db->inWait_ = true;
                db->waitingForOthers_.start();
            }
            const qint64 waited = db->waitingForOthers_.elapsed();
            if (waited >= db->waitMs_)
                return 0;
            db->noteWaiting();
            db->hearWait(waited);
            lookAgainSoon();
            return 1;
        },
        this);
}

void Db::noteWaiting() {
    noted_ = steadyNs();
}

bool Db::waiting() const {
    // It notes at least every few milliseconds while it waits.
    return steadyNs() - noted_ < 50'000'000;
}

void Db::waitApart(sqlite3* connection, const std::atomic<bool>* stop) {
    apartWait.stop = stop;
    sqlite3_busy_handler(connection, &waitApartForOthers, nullptr);
}

void Db::fail(const QString& sql, sqlite3_stmt* st) const {
    const DbError e = errorOf(db_, sql, st);
    if (e.busy() && writeLocked_ && inTransaction())
        throw DbError(HeldByReaders(e.text()), e.code(), e.sql(), true);
    throw e;
}

DbError Db::errorOf(sqlite3* connection, const QString& sql, sqlite3_stmt* st) {
    const int code = sqlite3_errcode(connection) & 0xff;
    const QString reason = QString::fromUtf8(sqlite3_errmsg(connection));
    // A statement that began, ended or undid a transaction wrote as much as
    // any insert: only a select is a read.
    static const QRegularExpression control(QStringLiteral("^\\s*(begin|commit|end|rollback)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        // One not prepared yet (it waited to read the schema) is told by its text.
        static const QRegularExpression select(QStringLiteral("^\\s*select\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        const bool read = st ? sqlite3_stmt_readonly(st) && !control.match(sql).hasMatch()
                             : select.match(sql).hasMatch();
        return DbError(read ? BusyTexts::Reading : DbBusyText, code, sql);
    }
    QString what = QStringLiteral("数据库操作失败：");
    if (st && !control.match(sql).hasMatch())
        what = sqlite3_stmt_readonly(st) ? QStringLiteral("读取数据失败：") : QStringLiteral("写入数据失败：");
    else if (st)
        what = QStringLiteral("写入数据失败：");
    const QString cause = fileCause(connection, code);
    if (const QString part = schemaPartMissing(reason); cause.isEmpty() && !part.isEmpty()) {
        qWarning("database error %d: %s", code, qPrintable(reason));
        return DbError(what + SchemaFaultText(part), code, sql);
    }
    if (cause.isEmpty())
        return DbError(what + reason, code, sql);
    qWarning("database error %d (system error %d): %s", sqlite3_extended_errcode(connection),
             sqlite3_system_errno(connection), qPrintable(reason));
    return DbError(what + cause, code, sql);
}

sqlite3_stmt* Db::prepare(const QString& sql) {
    // The engine takes no statement on a connection in the middle of a wait.
    if (hearing_)
        throw DbError(DbBusyText, SQLITE_BUSY, sql);
    // A save runs a thousand statements: encode the text into a buffer kept
    // between calls, so that finding a cached statement allocates nothing.
    thread_local std::string key;
    QStringEncoder utf8(QStringEncoder::Utf8);
    key.resize(static_cast<size_t>(utf8.requiredSpace(sql.size())));
    key.resize(static_cast<size_t>(utf8.appendToBuffer(key.data(), sql) - key.data()));
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        // Every run resets its statement when it ends; only one left by an
        // exception is still busy. Bindings need no clearing: bind() sets
        // every parameter.
        if (sqlite3_stmt_busy(it->second))
            sqlite3_reset(it->second);
        return it->second;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, key.c_str(), static_cast<int>(key.size()), &st, nullptr) != SQLITE_OK)
        fail(sql);
    if (!st)
        throw DbError(QStringLiteral("empty statement"));
    // Keep the cache from growing without bound on generated SQL.
    if (cache_.size() > 200)
        clearCache();
    cache_.emplace(key, st);
    return st;
}

namespace {

// SQLite copies the text; encoding it into a buffer kept between calls
// spares an allocation per parameter.
int bindText(sqlite3_stmt* st, int n, const QString& text) {
    thread_local std::string utf8;
    QStringEncoder encoder(QStringEncoder::Utf8);
    utf8.resize(static_cast<size_t>(encoder.requiredSpace(text.size())));
    const auto size = encoder.appendToBuffer(utf8.data(), text) - utf8.data();
    return sqlite3_bind_text(st, n, utf8.data(), static_cast<int>(size), SQLITE_TRANSIENT);
}

} // namespace

void Db::bind(sqlite3_stmt* st, const QVariantList& params, const QString& sql) {
    bindTo(st, params, sql);
}

namespace {

// A developer's record of every distinct statement run on a file, with the
// kinds of its values (QY_SQL_TRACE names the file it is appended to): what
// a server must take too.
void traceStatement(const QVariantList& params, const QString& sql) {
    static const QString file = qEnvironmentVariable("QY_SQL_TRACE");
    if (file.isEmpty())
        return;
    QString kinds;
    for (const QVariant& v : params)
        switch (KindOfParam(v)) {
        case ParamKind::Null:
            kinds += u'n';
            break;
        case ParamKind::Integer:
            kinds += u'i';
            break;
        case ParamKind::Real:
        case ParamKind::Money:
            kinds += u'f';
            break;
        case ParamKind::Blob:
        case ParamKind::Text:
            kinds += u't';
            break;
        }
    QString line = kinds + u'\t' + QString(sql).replace(u'\n', u'\x1f') + u'\n';
    static std::mutex m;
    static QSet<QString> seen;
    std::lock_guard lock(m);
    if (seen.contains(line))
        return;
    seen.insert(line);
    QFile out(file);
    if (out.open(QIODevice::Append))
        out.write(line.toUtf8());
}

} // namespace

void Db::bindTo(sqlite3_stmt* st, const QVariantList& params, const QString& sql) {
    traceStatement(params, sql);
    int expected = sqlite3_bind_parameter_count(st);
    if (expected != params.size())
        throw DbError(QStringLiteral("数据库语句的参数个数不对：给了 %1 个，需要 %2 个。").arg(params.size()).arg(expected),
                      SQLITE_MISUSE, sql);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        int rc = SQLITE_OK;
        int n = i + 1;
        switch (KindOfParam(v)) {
        case ParamKind::Null:
            rc = sqlite3_bind_null(st, n);
            break;
        case ParamKind::Money:
            // Past MaxStored a REAL no longer keeps the four places: refused
            // rather than written rounded.
            rc = sqlite3_bind_double(st, n, v.value<Currency>().stored().toDouble());
            break;
        case ParamKind::Integer:
            rc = sqlite3_bind_int64(st, n, v.toLongLong());
            break;
        case ParamKind::Real:
            rc = sqlite3_bind_double(st, n, v.toDouble());
            break;
        case ParamKind::Blob: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(st, n, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case ParamKind::Text:
            rc = v.typeId() == QMetaType::QString
                     ? bindText(st, n, *static_cast<const QString*>(v.constData()))
                     : bindText(st, n, v.toString());
            break;
        }
        if (rc != SQLITE_OK)
            throw errorOf(sqlite3_db_handle(st), sql, st);
    }
}

namespace {

// Texts met lately, by a hash of their bytes. A list repeats the same few
// texts down its columns (the bill type, the warehouse, the operator, the
// day): a text met again is shared instead of decoded and allocated once
// more, which also shrinks the memory a long list holds. A column whose
// texts hardly repeat (a serial, a bill number) is read plainly after a
// while, as looking it up would only cost.
class TextCache {
public:
    explicit TextCache(int columns) : columns_(columns) {}

    QString text(int column, const char* bytes, int size) {
        const QByteArrayView raw(bytes, size);
        Column& c = columns_[column];
        if (size > MaxSize || c.plain)
            return QString::fromUtf8(raw);
        // The text above in the same column first: rows come in runs.
        if (c.last && c.last->view() == raw) {
            ++c.hits;
            return c.last->text;
        }
        Slot& slot = slots_[qHash(raw) % Slots];
        c.last = &slot;
        if (!slot.text.isNull() && slot.view() == raw) {
            ++c.hits;
            return slot.text;
        }
        if (++c.misses == Trial)
            c.plain = c.hits < Trial;
        slot.size = size;
        std::memcpy(slot.bytes, bytes, size);
        slot.text = QString::fromUtf8(raw);
        return slot.text;
    }

private:
    static constexpr int Slots = 512, MaxSize = 48, Trial = 256;
    // The bytes are held in place: a miss then costs no allocation beside
    // the text's own.
    struct Slot {
        QByteArrayView view() const { return {bytes, size}; }
        qsizetype size = 0;
        char bytes[MaxSize];
        QString text;
    };
    struct Column {
        const Slot* last = nullptr;
        int hits = 0, misses = 0;
        bool plain = false;
    };
    std::array<Slot, Slots> slots_;
    std::vector<Column> columns_;
};

// One cell as its stored type. The value is taken once and read through
// sqlite3_value_*, which skip the locking that every sqlite3_column_* call
// repeats; a list of 100,000 rows reads 700,000 cells. The connection is
// used by one thread only, which is what the value functions ask.
// `texts` is null for a single row, which has nothing to share.
QVariant columnValue(sqlite3_stmt* st, int i, TextCache* texts) {
    sqlite3_value* v = sqlite3_column_value(st, i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int size = sqlite3_value_bytes(v);
        return QVariant(texts ? texts->text(i, text, size) : QString::fromUtf8(text, size));
    }
    case SQLITE_BLOB: {
        const auto* blob = static_cast<const char*>(sqlite3_value_blob(v));
        if (const auto money = MoneyCarried(blob, sqlite3_value_bytes(v)))
            return QVariant::fromValue(*money);
        return QVariant(QByteArray(blob, sqlite3_value_bytes(v)));
    }
    default:
        return QVariant();
    }
}

} // namespace

namespace {

// Whether a statement writes: on a server such a statement alone is run in
// a transaction of its own, which takes the save lock as every save does.
bool serverWrites(const QString& sql) {
    static const QRegularExpression reads(
        QStringLiteral("^\\s*(select|with|values|pragma|begin|commit|end|rollback|savepoint|release|set|show|"
                       "explain|analyze|vacuum|deallocate|listen|notify)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return !reads.match(sql).hasMatch();
}

} // namespace

int Db::exec(const QString& sql, const QVariantList& params) {
    const WaitEnd waited(*this);
    finishOpenReads();
    if (server_) {
        if (!server_->inTransaction() && serverWrites(sql)) {
            // The begin, the lock, the write and the commit in one round trip.
            Transaction tx(*this);
            server_->send(sql, params);
            tx.commit();
            return server_->lastChanged();
        }
        return server_->exec(sql, params);
    }
    sqlite3_stmt* st = prepare(sql);
    if (!inTransaction() && writesAlone(st, sql)) {
        // A statement that cannot run fails before it waits for anyone.
        bind(st, params, sql);
        Transaction tx(*this);
        // Beginning may have emptied the cache of statements.
        const int changed = step(prepare(sql), params, sql);
        tx.commit();
        return changed;
    }
    return step(st, params, sql);
}

void Db::write(const QString& sql, const QVariantList& params) {
    if (server_ && server_->inTransaction()) {
        const WaitEnd waited(*this);
        finishOpenReads();
        server_->send(sql, params);
        return;
    }
    exec(sql, params);
}

void Db::awaitWrites() {
    if (server_ && server_->inTransaction()) {
        const WaitEnd waited(*this);
        server_->lastChanged();
    }
}

int Db::step(sqlite3_stmt* st, const QVariantList& params, const QString& sql) {
    bind(st, params, sql);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        sqlite3_reset(st);
        fail(sql, st);
    }
    sqlite3_reset(st);
    return sqlite3_changes(db_);
}

bool Db::writesAlone(sqlite3_stmt* st, const QString& sql) const {
    // A write on its own would wait at its commit for computers reading
    // exactly as within a transaction, but a busy error could not tell them
    // from one saving. Settings of the connection and statements that run
    // only outside a transaction stay as they are.
    if (sqlite3_stmt_readonly(st))
        return false;
    static const QRegularExpression apart(
        QStringLiteral("^\\s*(pragma|vacuum|begin|commit|end|rollback|savepoint|release|attach|detach)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return !apart.match(sql).hasMatch();
}

void Db::execScript(const QString& sql) {
    const WaitEnd waited(*this);
    finishOpenReads();
    if (server_) {
        if (!server_->inTransaction()) {
            Transaction tx(*this);
            server_->execScript(sql);
            tx.commit();
            return;
        }
        server_->execScript(sql);
        return;
    }
    char* err = nullptr;
    QByteArray s = sql.toUtf8();
    if (sqlite3_exec(db_, s.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const int code = sqlite3_errcode(db_) & 0xff;
        QString reason = QString::fromUtf8(err ? err : "script failed");
        sqlite3_free(err);
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
            if (writeLocked_ && inTransaction())
                throw DbError(HeldByReaders(DbBusyText), code, sql, true);
            throw DbError(DbBusyText, code, sql);
        }
        const QString cause = fileCause(db_, code);
        if (cause.isEmpty())
            throw DbError(QStringLiteral("数据库操作失败：") + reason, code, sql);
        qWarning("database error %d (system error %d): %s", sqlite3_extended_errcode(db_),
                 sqlite3_system_errno(db_), qPrintable(reason));
        throw DbError(QStringLiteral("写入数据失败：") + cause, code, sql);
    }
}

namespace {

// The columns of a statement's result. A save runs the same few selects a
// few hundred times; their names and lookup table are made once and shared
// while the statement returns the same names.
QSharedPointer<const Columns> resultColumns(sqlite3_stmt* st) {
    struct Recent {
        sqlite3_stmt* statement = nullptr;
        QSharedPointer<const Columns> columns;
    };
    thread_local Recent recent[8];
    thread_local int next = 0;
    const int n = sqlite3_column_count(st);
    for (const Recent& r : recent) {
        if (r.statement != st || r.columns->size() != n)
            continue;
        // A finalized statement's address may come back for another select.
        bool same = true;
        for (int i = 0; same && i < n; ++i)
            same =
                QAnyStringView::equal(r.columns->names().at(i), QUtf8StringView(sqlite3_column_name(st, i)));
        if (same)
            return r.columns;
    }
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names << QString::fromUtf8(sqlite3_column_name(st, i));
    Recent& slot = recent[next];
    next = (next + 1) % std::size(recent);
    slot = {st, QSharedPointer<const Columns>::create(std::move(names))};
    return slot.columns;
}

} // namespace

namespace {

// Steps `st` for at most `limit` rows (all when negative) into `r`; returns
// the last step's code, SQLITE_ROW when stopped at the limit.
int readRows(sqlite3_stmt* st, Result& r, qsizetype limit) {
    const int n = sqlite3_column_count(st);
    r.columns = resultColumns(st);
    int rc = SQLITE_ROW;
    std::unique_ptr<TextCache> texts;
    while ((limit < 0 || r.rows.size() < limit) && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (r.rows.size() == 1)
            texts = std::make_unique<TextCache>(n);
        QVariantList values;
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values.emplaceBack(columnValue(st, i, texts.get()));
        r.rows.append(Row(r.columns, std::move(values)));
    }
    return rc;
}

} // namespace

void Db::execNative(const QString& script) {
    if (!server_)
        throw DbError(QStringLiteral("a server's script run on a file"));
    finishOpenReads();
    if (!server_->inTransaction()) {
        Transaction tx(*this);
        server_->execNative(script);
        tx.commit();
        return;
    }
    server_->execNative(script);
}

Result Db::query(const QString& sql, const QVariantList& params) {
    const WaitEnd waited(*this);
    if (server_)
        return server_->query(sql, params);
    sqlite3_stmt* st = prepare(sql);
    bind(st, params, sql);
    Result r;
    const int rc = readRows(st, r, -1);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        fail(sql, st);
    return r;
}

QList<Result> Db::queryAll(const QList<Select>& selects) {
    const WaitEnd waited(*this);
    if (server_)
        return server_->queryAll(selects);
    QList<Result> out;
    out.reserve(selects.size());
    for (const Select& s : selects)
        out.append(query(s.sql, s.params));
    return out;
}

QList<Result> Db::queryEach(const QString& sql, const QList<QVariantList>& paramsEach) {
    QList<Select> selects;
    selects.reserve(paramsEach.size());
    for (const QVariantList& params : paramsEach)
        selects.append({sql, params});
    return queryAll(selects);
}

QSharedPointer<const Columns> Db::forEachRow(const QString& sql, const QVariantList& params,
                                             const std::function<void(const Cells&)>& row) {
    const WaitEnd waited(*this);
    if (server_)
        return server_->forEachRow(sql, params, row);
    sqlite3_stmt* st = prepare(sql);
    bind(st, params, sql);
    QSharedPointer<const Columns> columns = resultColumns(st);
    int rc;
    try {
        const Cells cells(st);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            row(cells);
    } catch (...) {
        sqlite3_reset(st);
        throw;
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        fail(sql, st);
    return columns;
}

void Db::copyEachRow(const QString& sql, const std::function<void(const Cells&)>& row) {
    if (server_) {
        const WaitEnd waited(*this);
        if (server_->copyOut(sql, row))
            return;
    }
    forEachRow(sql, {}, row);
}

QSharedPointer<const Columns> Db::columnsOf(const QString& sql, const QVariantList& params) {
    const WaitEnd waited(*this);
    if (server_)
        return server_->describe(sql, params);
    if (hearing_)
        throw DbError(DbBusyText, SQLITE_BUSY, sql);
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &st, nullptr) != SQLITE_OK)
        fail(sql);
    if (!st)
        throw DbError(QStringLiteral("empty statement"));
    try {
        bind(st, params, sql);
    } catch (...) {
        sqlite3_finalize(st);
        throw;
    }
    QSharedPointer<const Columns> columns = resultColumns(st);
    sqlite3_finalize(st);
    return columns;
}

void Db::addOpenRead(const void* reader, std::function<void()> finish) {
    removeOpenRead(reader);
    openReads_.emplace_back(reader, std::move(finish));
}

void Db::removeOpenRead(const void* reader) {
    std::erase_if(openReads_, [reader](const auto& r) { return r.first == reader; });
}

void Db::finishOpenReads() {
    // Each finish takes itself off, also when it throws.
    while (!openReads_.empty()) {
        const void* reader = openReads_.back().first;
        const std::function<void()> finish = openReads_.back().second;
        try {
            finish();
        } catch (...) {
            removeOpenRead(reader);
            throw;
        }
        removeOpenRead(reader);
    }
}

// Stops at the first row: a lookup need not step through the rest.
std::optional<Row> Db::first(const QString& sql, const QVariantList& params) {
    const WaitEnd waited(*this);
    if (server_) {
        Result r = server_->query(sql, params, 1);
        if (r.rows.isEmpty())
            return std::nullopt;
        return std::move(r.rows.front());
    }
    sqlite3_stmt* st = prepare(sql);
    bind(st, params, sql);
    Result r;
    const int rc = readRows(st, r, 1);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(sql, st);
    if (r.rows.isEmpty())
        return std::nullopt;
    return std::move(r.rows.front());
}

QVariant Db::scalar(const QString& sql, const QVariantList& params) {
    auto row = first(sql, params);
    return row && row->columns().size() > 0 ? row->value(0) : QVariant();
}

qint64 Db::lastInsertId() const {
    if (server_)
        return server_->lastInsertId();
    // Nothing written since a commit's mark: the row the caller inserted.
    if (marked_ && sqlite3_total_changes(db_) == marked_->changes)
        return marked_->lastId;
    return sqlite3_last_insert_rowid(db_);
}

qint64 Db::roundTrips() const {
    return server_ ? server_->roundTrips() : 0;
}

bool Db::inTransaction() const {
    return server_ ? server_->inTransaction() : sqlite3_get_autocommit(db_) == 0;
}

void Db::askWhileRunning(std::function<bool()> goOn) {
    goOn_ = std::move(goOn);
    if (server_) {
        server_->askWhileRunning(goOn_);
        return;
    }
    if (goOn_)
        sqlite3_progress_handler(
            db_, 20000, [](void* self) { return static_cast<Db*>(self)->goOn_() ? 0 : 1; }, this);
    else
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
}

void Db::onRollback(std::function<void()> undo) {
    if (inTransaction())
        undo_.push_back(std::move(undo));
}

void Db::nameSave(const QString& what) {
    if (inTransaction() && namedSave_.isEmpty())
        namedSave_ = what;
}

void Db::nameBill(const QString& billNo) {
    if (inTransaction() && namedBill_.isEmpty())
        namedBill_ = billNo;
}

void Db::leaveUnmarked() {
    if (inTransaction())
        unmarked_ = true;
}

QString Db::saveWhat() const {
    return !namedSave_.isEmpty() ? namedSave_ : scopedSave_;
}

bool Db::saveInDoubt() const {
    return doubt_.has_value();
}

quint64 Db::saveInDoubtId() const {
    return doubt_ ? doubt_->id : 0;
}

Db::SettledSave Db::settleSave(quint64 id) {
    if (id != 0 && doubt_ && doubt_->id == id)
        return settleSaveInDoubt();
    const auto known = settled_.find(id);
    return known != settled_.end() ? known->second : SettledSave{};
}

namespace {

// What a save in doubt did, as the words about it say it.
QString doing(const QString& what) {
    return what.isEmpty() ? u"保存或修改数据"_s : what;
}

// What a commit in doubt says: what it was doing, and that nothing is to be
// done again before it is known. A save kept in doubt is settled at the
// next action; one without its mark can only be looked at.
QString InDoubtText(const QString& what, bool kept) {
    const QString head =
        u"%1时，与数据库服务器的连接在最后提交时中断了，重新连接后也没能查明这次操作是否已经完成。"_s.arg(
            doing(what));
    if (kept)
        return head +
               u"请不要重新录入，也不要再做一次：窗口中的内容保持原样；服务器恢复应答后，您再做下一个操作时，"
               u"本软件会先查明这次操作的结果并告诉您。"_s;
    return head + u"请等服务器恢复应答后，先查看它是否已经生效，没有生效时再做一次，以免重复。"_s;
}

} // namespace

Db::SettledSave Db::settleSaveInDoubt() {
    if (doubt_ && !(server_ && server_->lostSaveKept()))
        doubt_.reset();
    if (!doubt_)
        return {};
    const QString what = doing(doubt_->what);
    // Asked between transactions only: the connection is made again for it.
    if (inTransaction())
        return {SettledSave::Outcome::Unknown,
                u"刚才%1时与数据库服务器的连接中断了，还没有查明那次操作是否已经完成。"_s.arg(what)};
    const WaitEnd waited(*this);
    // Asked for a few seconds: the operator waits for the answer.
    switch (server_ ? server_->settleLostSave(3000) : ServerLink::Outcome::Aborted) {
    case ServerLink::Outcome::Unknown:
        return {
            SettledSave::Outcome::Unknown,
            u"刚才%1时与数据库服务器的连接中断了，服务器仍没有应答，"_s.arg(what) +
                u"还不能查明那次操作是否已经完成。请等服务器恢复应答后再试；查明以前不要重新录入，也不要再做一次。"_s};
    case ServerLink::Outcome::Committed: {
        const Doubt d = *std::exchange(doubt_, std::nullopt);
        const auto [known, added] = settled_.emplace(
            d.id, SettledSave{SettledSave::Outcome::Saved,
                              u"刚才%1时与数据库服务器的连接中断了；"_s.arg(what) +
                                  u"现已查明：那次操作已经完成，已经保存"_s +
                                  (d.bill.isEmpty() ? QString() : u"（单号“%1”）"_s.arg(d.bill)) +
                                  u"。请不要再录入，也不要再做一次。"_s});
        return known->second;
    }
    case ServerLink::Outcome::Aborted:
        break;
    }
    const auto [known, added] = settled_.emplace(
        std::exchange(doubt_, std::nullopt)->id,
        SettledSave{
            SettledSave::Outcome::NotSaved,
            u"刚才%1时与数据库服务器的连接中断了；"_s.arg(what) +
                u"现已查明：那次操作没有完成，已写的内容都已撤销。窗口中的内容还在，需要时请再做一次。"_s});
    return known->second;
}

void Db::markOnFile() {
    marked_.reset();
    if (unmarked_ || sqlite3_total_changes(db_) == changesAtBegin_)
        return;
    // Asked of the engine's schema in memory: no statement reads the file's
    // catalogue at each save. A file of an earlier version lacks the table
    // until its upgrade.
    const QByteArray table = SaveMarksTable.toUtf8();
    if (sqlite3_table_column_metadata(db_, "main", table.constData(), "bcid", nullptr, nullptr, nullptr,
                                      nullptr, nullptr) != SQLITE_OK)
        return;
    // The caller may ask for the row id it inserted last, after the commit.
    const qint64 lastId = sqlite3_last_insert_rowid(db_);
    exec(u"insert into %1 (bcid) values (?)"_s.arg(SaveMarksTable),
         {QUuid::createUuid().toString(QUuid::Id128)});
    marked_ = Marked{lastId, sqlite3_total_changes(db_)};
}

void Db::rolledBack() {
    auto undo = std::move(undo_);
    undo_.clear();
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
        }
    }
}

namespace {

// A reading thread's own connection to the file.
class FileApartLink : public ApartLink {
public:
    FileApartLink(sqlite3* c) : c_(c) {}
    ~FileApartLink() override { sqlite3_close(c_); }

    void read(const QString& sql, const QVariantList& params, int columns, const std::atomic<bool>* stop,
              const std::function<bool(const Cells&)>& row, const ApartStatementWatcher* watcher) override {
        // The engine asks now and then whether to go on, also while it sorts
        // or sums before the first row: a list closed meanwhile stops it there.
        sqlite3_progress_handler(
            c_, 1000, [](void* s) { return static_cast<const std::atomic<bool>*>(s)->load() ? 1 : 0; },
            const_cast<std::atomic<bool>*>(stop));
        // Nor does it wait for another computer once the list is closed.
        Db::waitApart(c_, stop);
        sqlite3_stmt* st = nullptr;
        auto done = [&] {
            if (st)
                sqlite3_finalize(st);
            st = nullptr;
            sqlite3_progress_handler(c_, 0, nullptr, nullptr);
            Db::waitApart(c_);
        };
        try {
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v2(c_, text.constData(), static_cast<int>(text.size()), &st, nullptr) != SQLITE_OK)
                throw Db::errorOf(c_, sql);
            if (!st || sqlite3_column_count(st) != columns)
                throw DbError(QStringLiteral("读取数据失败：数据库结构已改变，请重新打开窗口。"));
            Db::bindTo(st, params, sql);
            if (watcher && *watcher)
                (*watcher)(st);
            const Cells cells(st);
            int rc;
            bool more = true;
            while (more && (rc = sqlite3_step(st)) == SQLITE_ROW)
                more = row(cells);
            if (more && rc != SQLITE_DONE && !(stop && stop->load()))
                throw Db::errorOf(c_, sql, st);
        } catch (...) {
            done();
            throw;
        }
        // The file is let go before the caller goes on with the rows.
        done();
    }

    void interrupt() override { sqlite3_interrupt(c_); }

    void touch() override { sqlite3_exec(c_, "select count(*) from sqlite_master", nullptr, nullptr, nullptr); }

private:
    sqlite3* c_;
};

// A reading thread's own connection to the server, made while the program
// runs: a thread whose connection was not made makes it at its next list.
class ServerApartLink : public ApartLink {
public:
    explicit ServerApartLink(const QString& conninfo) : link_(conninfo, true) {}

    void read(const QString& sql, const QVariantList& params, int columns, const std::atomic<bool>* stop,
              const std::function<bool(const Cells&)>& row, const ApartStatementWatcher*) override {
        link_.read(sql, params, columns, stop, row);
    }
    void interrupt() override { link_.interrupt(); }
    void touch() override {}

private:
    ServerLink link_;
};

} // namespace

// The threads that read selects apart, each with its own connection. A
// thread is started when a task finds none idle (up to Most), and keeps its
// connection until the database is closed.
class Db::Readers {
public:
    using Open = std::function<std::unique_ptr<ApartLink>(QString& failure)>;
    explicit Readers(Open open) : open_(std::move(open)) {}

    ~Readers() {
        {
            std::lock_guard lock(m_);
            stopping_ = true;
            // A select still being read is stopped, not waited for.
            for (ApartLink* c : running_)
                c->interrupt();
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    bool run(ApartTask task) {
        std::lock_guard lock(m_);
        queue_.push_back(std::move(task));
        if (static_cast<int>(queue_.size()) <= idle_) {
            wake_.notify_one();
            return true;
        }
        if (static_cast<int>(threads_.size()) < Most) {
            threads_.emplace_back([this] { work(); });
            return true;
        }
        return false;
    }

private:
    static constexpr int Most = 4;

    void work() {
        std::unique_ptr<ApartLink> connection;
        std::unique_lock lock(m_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            --idle_;
            if (queue_.empty())
                break;
            ApartTask task = std::move(queue_.front());
            queue_.pop_front();
            if (stopping_) {
                lock.unlock();
                task(nullptr, QStringLiteral("读取数据失败：数据库已关闭"));
                lock.lock();
                continue;
            }
            lock.unlock();
            QString failure;
            if (!connection)
                connection = open_(failure);
            lock.lock();
            if (connection)
                running_.push_back(connection.get());
            lock.unlock();
            task(connection.get(), failure);
            lock.lock();
            std::erase(running_, connection.get());
        }
        lock.unlock();
        connection.reset();
    }

    Open open_;
    std::mutex m_;
    std::condition_variable wake_;
    std::deque<ApartTask> queue_;
    std::vector<std::thread> threads_;
    std::vector<ApartLink*> running_;
    int idle_ = 0;
    bool stopping_ = false;
};

bool Db::readApart(ApartTask task) {
    if (!readers_) {
        if (server_) {
            readers_ = std::make_unique<Readers>([conninfo = server_->conninfo()](QString& failure)
                                                     -> std::unique_ptr<ApartLink> {
                try {
                    return std::make_unique<ServerApartLink>(conninfo);
                } catch (const DbError& e) {
                    failure = e.text();
                    return nullptr;
                }
            });
        } else {
            // Opened as the program's own connection: read and write (a
            // reader may have to roll back a journal another computer left).
            readers_ = std::make_unique<Readers>([path = path_.toUtf8(), key = key_](QString& failure)
                                                     -> std::unique_ptr<ApartLink> {
                sqlite3* c = nullptr;
                if (sqlite3_open_v2(path.constData(), &c, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
                    const int code = c ? sqlite3_errcode(c) : SQLITE_NOMEM;
                    qWarning("opening %s to read apart: %s", path.constData(), c ? sqlite3_errmsg(c) : "out of memory");
                    const QString cause = c ? fileCause(c, code) : QStringLiteral("内存不足");
                    failure =
                        QStringLiteral("读取数据失败：") + (cause.isEmpty() ? QStringLiteral("无法打开数据库文件") : cause);
                    sqlite3_close(c);
                    return nullptr;
                }
                sqlite3_key(c, key.constData(), static_cast<int>(key.size()));
                SortThroughTempFiles(c);
                RegisterMoneySum(c);
                waitApart(c);
                return std::make_unique<FileApartLink>(c);
            });
        }
    }
    return readers_->run(std::move(task));
}

void Db::readAhead() {
    if (!readableApart())
        return;
    // A list and the detail of its first row are read at once: a connection
    // for each, on threads of their own. Each task waits a moment for the
    // other to be taken, so that neither thread takes both.
    struct Taken {
        std::mutex m;
        std::condition_variable all;
        int count = 0;
    };
    constexpr int Ahead = 2;
    auto taken = std::make_shared<Taken>();
    for (int i = 0; i < Ahead; ++i)
        // A failure here is the first list's to report.
        readApart([taken](ApartLink* c, const QString&) {
            if (c)
                c->touch();
            std::unique_lock lock(taken->m);
            ++taken->count;
            taken->all.notify_all();
            taken->all.wait_for(lock, std::chrono::seconds(1), [&] { return taken->count >= Ahead; });
        });
}

bool Db::readableApart() const {
    if (server_)
        return !server_->inTransaction();
    // The program makes no temporary tables, which only this connection would see.
    return !inTransaction() && !path_.isEmpty() && path_ != u":memory:" && !path_.startsWith(u"file:");
}

void Db::beginOnServer(bool writing) {
    inWait_ = false;
    waitedBefore_ = 0;
    // The lock is waited for with the transaction's first statement, told
    // as on the file: from a second on, and once over.
    server_->begin(writing, waitMs_, [this](qint64 waited, qint64, bool over) {
        if (!over) {
            noteWaiting();
            hearWait(waited);
            return;
        }
        if (toldSeconds_ < 0 || !waitWatcher() || hearing_)
            return;
        toldSeconds_ = -1;
        try {
            waitWatcher()({.ms = waited, .leftMs = 0, .readers = false, .over = true});
        } catch (...) {
        }
    });
}

Transaction::Transaction(Db& db, Lock lock) : db_(db) {
    if (!db_.inTransaction()) {
        db_.namedSave_.clear();
        db_.namedBill_.clear();
        db_.unmarked_ = false;
        if (db_.server_) {
            // A save in doubt is settled before anything else is saved: the
            // operator hears what became of it, and does this one again.
            if (db_.doubt_) {
                const Db::SettledSave settled = db_.settleSaveInDoubt();
                using enum Db::SettledSave::Outcome;
                if (settled.outcome == Unknown)
                    throw DbError(settled.words, SQLITE_IOERR, QString());
                if (settled.outcome != None)
                    throw SaveSettled(settled.words + u"\n刚才的这次操作还没有做，请再做一次。"_s,
                                      settled.outcome == Saved);
            }
            db_.finishOpenReads();
            db_.beginOnServer(true);
            db_.undo_.clear();
            owner_ = true;
            return;
        }
        // The save's waits are counted from its begin.
        db_.inWait_ = false;
        db_.waitedBefore_ = 0;
        db_.exec(lock == Lock::Exclusive ? QStringLiteral("BEGIN EXCLUSIVE")
                                         : QStringLiteral("BEGIN IMMEDIATE"));
        db_.undo_.clear();
        db_.writeLocked_ = true;
        db_.changesAtBegin_ = sqlite3_total_changes(db_.db_);
        owner_ = true;
    }
}

Transaction::~Transaction() {
    if (owner_ && !done_) {
        if (db_.server_) {
            if (db_.inTransaction())
                db_.server_->rollback();
            db_.rolledBack();
            return;
        }
        if (db_.inTransaction()) {
            try {
                db_.exec(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
            db_.rolledBack();
        }
        db_.writeLocked_ = false;
    }
}

void Transaction::commit() {
    if (owner_ && !done_) {
        if (db_.server_) {
            try {
                db_.server_->commit(db_.unmarked_);
            } catch (const CommitInDoubt& e) {
                const QString what = db_.saveWhat();
                qWarning("commit in doubt (%s %s): %s", qPrintable(what), qPrintable(db_.namedBill_),
                         e.what());
                const bool kept = db_.server_->lostSaveKept();
                if (kept)
                    db_.doubt_ = Db::Doubt{what, db_.namedBill_, ++db_.doubts_};
                throw CommitInDoubt(InDoubtText(what, kept), e.code(), e.sql());
            }
        } else {
            db_.markOnFile();
            db_.exec(QStringLiteral("COMMIT"));
        }
        db_.undo_.clear();
        db_.writeLocked_ = false;
    }
    done_ = true;
}

Snapshot::Snapshot(Db& db) : db_(db) {
    if (db_.inTransaction())
        return;
    db_.finishOpenReads();
    if (db_.server_) {
        db_.server_->beginSnapshot();
    } else {
        db_.exec(QStringLiteral("BEGIN"));
        // The state is taken at the first reading, now.
        try {
            db_.count(QStringLiteral("select count(*) from sqlite_master"));
        } catch (...) {
            db_.exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    }
    owner_ = true;
}

Snapshot::~Snapshot() {
    if (!owner_ || !db_.inTransaction())
        return;
    try {
        if (db_.server_)
            db_.server_->rollback();
        else
            db_.exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
}
