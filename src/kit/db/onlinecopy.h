#pragma once
// Copies one open database into another with the engine's online backup.
// What is copied is one consistent state of the source, read under its
// shared lock whatever other computers do; it is written into the target in
// place, under the target's write lock, so that other connections to the
// target keep working and see the new content at their next read. Both
// connections carry the same key.
#include "kit/db/db.h"

#include <QByteArray>

#include <QElapsedTimer>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

struct sqlite3_backup;

// While alive, the connections wait for another computer's lock by polling
// it often, up to waitMs in all; afterwards they wait as every connection
// does. `whileWaiting` runs at the first wait. A connection to a server
// waits its own way, up to waitMs (WaitAtMost).
class PollingWait {
public:
    PollingWait(std::initializer_list<Db*> connections, int waitMs, std::function<void()> whileWaiting = {});
    ~PollingWait();
    PollingWait(const PollingWait&) = delete;
    PollingWait& operator=(const PollingWait&) = delete;
    // Waits a moment; false once the time is up.
    bool again();

private:
    std::vector<Db*> connections_;
    std::vector<std::unique_ptr<WaitAtMost>> serverWaits_;
    int waitMs_;
    std::function<void()> whileWaiting_;
    QElapsedTimer since_;
};

class OnlineCopy {
public:
    // Throws DbError when the copy cannot begin.
    OnlineCopy(Db& source, Db& target);
    // A copy left unfinished leaves the target as it was.
    ~OnlineCopy();
    OnlineCopy(const OnlineCopy&) = delete;
    OnlineCopy& operator=(const OnlineCopy&) = delete;

    // Takes the target's write lock (kept until the copy ends) without
    // copying a page yet. Waits up to waitMs for other computers; then
    // throws DbError with busy(). `whileWaiting` runs once when the lock is
    // not to be had at once: the target holds off new writers from then on,
    // so a read lock the caller kept to hold commits off can go there.
    void lock(int waitMs, const std::function<void()>& whileWaiting = {});
    // Copies every page and commits the target. Throws DbError.
    void run(int waitMs);

private:
    // True once every page is copied and committed.
    bool step(int pages, int waitMs, std::function<void()> whileWaiting);

    Db& source_;
    Db& target_;
    sqlite3_backup* backup_ = nullptr;
};

// The start of the first page of the database file as it is on the disk,
// read through the connection's own file handle (a second handle on the
// file, once closed, would drop the connection's locks), with no statement
// run (the connection may be in the middle of a copy). Every commit rewrites
// that page (its change counter, and under the cipher a fresh IV changes all
// but the salt), so equal readings taken under lock mean that nothing was
// committed between them.
QByteArray FirstPageOnDisk(Db& db);
