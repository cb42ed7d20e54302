#include "kit/db/onlinecopy.h"

#include <sqlcipher/sqlite3.h>

#include <QElapsedTimer>
#include <QThread>

namespace {

// The program's words for what stopped a copy; the engine's own text goes
// to the log only.
QString failureText(int code) {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("另一台电脑正在使用数据库，数据库忙。");
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间不足，文件没有写完。");
    case SQLITE_IOERR:
        return QStringLiteral("读写文件时出错（磁盘已满、文件过大或磁盘损坏）。");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开或创建文件。");
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("文件不能写入。");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_ERROR: // what the cipher reports for a page that fails its check
        return QStringLiteral("数据文件已损坏。");
    default:
        return QStringLiteral("数据库复制失败（错误代码 %1）。").arg(code);
    }
}

[[noreturn]] void fail(int code, sqlite3* db) {
    const QString engine = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    qWarning("database copy failed: %d %s", code, qPrintable(engine));
    throw DbError(failureText(code), code, engine);
}

} // namespace

OnlineCopy::OnlineCopy(Db& source, Db& target) : source_(source), target_(target) {
    // A list still reading the target would hold it.
    target.finishOpenReads();
    backup_ = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    if (!backup_)
        fail(sqlite3_errcode(target.handle()), target.handle());
}

OnlineCopy::~OnlineCopy() {
    // Finishing an unfinished copy rolls the target's transaction back.
    sqlite3_backup_finish(backup_);
}

namespace {

// Waiting by polling: other computers commit one after another, and one
// that looked only every tenth of a second (as the connection's own timeout
// comes to) would find the file taken at nearly every look.
int pollForLock(void* data, int) {
    auto* w = static_cast<PollingWait*>(data);
    return w->again() ? 1 : 0;
}

} // namespace

PollingWait::PollingWait(std::initializer_list<Db*> connections, int waitMs,
                         std::function<void()> whileWaiting)
    : connections_(connections), waitMs_(waitMs), whileWaiting_(std::move(whileWaiting)) {
    for (Db* db : connections_) {
        if (db->handle())
            sqlite3_busy_handler(db->handle(), &pollForLock, this);
        else
            serverWaits_.push_back(std::make_unique<WaitAtMost>(*db, waitMs));
    }
}

PollingWait::~PollingWait() {
    for (Db* db : connections_)
        db->waitAsUsual();
}

bool PollingWait::again() {
    if (!since_.isValid()) {
        since_.start();
        if (whileWaiting_) {
            // Straight back to the lock, before another computer takes what
            // was let go.
            whileWaiting_();
            return true;
        }
    }
    if (since_.elapsed() >= waitMs_)
        return false;
    QThread::usleep(500);
    return true;
}

bool OnlineCopy::step(int pages, int waitMs, std::function<void()> whileWaiting) {
    PollingWait wait({&source_, &target_}, waitMs, std::move(whileWaiting));
    for (;;) {
        const int rc = sqlite3_backup_step(backup_, pages);
        if (rc == SQLITE_DONE)
            return true;
        if (rc == SQLITE_OK)
            return false;
        // The step may be taken again after a lock that was not to be had.
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && wait.again())
            continue;
        fail(rc, target_.handle());
    }
}

void OnlineCopy::lock(int waitMs, const std::function<void()>& whileWaiting) {
    step(0, waitMs, whileWaiting);
}

void OnlineCopy::run(int waitMs) {
    while (!step(-1, waitMs, {})) {
    }
}

QByteArray FirstPageOnDisk(Db& db) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        throw DbError(QStringLiteral("无法读取数据文件。"));
    // The smallest page there is; a read past the end fills in zeros.
    QByteArray page(512, '\0');
    const int rc = file->pMethods->xRead(file, page.data(), int(page.size()), 0);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        fail(rc, nullptr);
    return page;
}
