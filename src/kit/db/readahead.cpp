/*
 * Puts a layer over the engine's disk layer that answers forward runs of small reads from larger
 * blocks fetched in advance. Each open file keeps two such blocks and a distance that grows or
 * shrinks with how much of the earlier ones was used. Blocks are served only while a shared lock
 * or higher is held, and are dropped when it is first taken or let go, since other processes may
 * write in between. Writes go straight to the disk and are patched into the blocks. The caller
 * reserves ReadAheadFileSize bytes for the file object before OpenReadingAhead fills it.
 */
#include "kit/db/readahead.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int MostAhead = 64 * 1024, FirstAhead = 16 * 1024, LeastAhead = 4 * 1024;
// Reads that each follow the one before, after which reading ahead starts again.
constexpr int AheadAgainAfter = 16;

// Holds nothing while `at` is -1. The buffer is allocated at first use with MostAhead bytes,
// whatever `size` is, so it can be filled again at any distance.
struct Window {
    sqlite3_int64 at = -1;
    int size = 0;
    int used = 0; // bytes of it read
    char* bytes = nullptr;
};

// `base` must stay first: the engine's sqlite3_file pointer is cast to this type and back. A
// `size` of -1 means the file's length must be asked for again.
struct AheadFile {
    sqlite3_file base;
    sqlite3_file* disk; // the disk layer's file, just past this
    int lock;
    bool logged; // kept with a write-ahead log: never read ahead
    sqlite3_int64 size, lastEnd;
    Window windows[2];
    int next;
    int ahead; // 0: reads are far apart, each read as it comes
    int streak;
};

// Rounded up to a multiple of 16 so that the disk layer's object placed behind is aligned: 120
// bytes would become 128.
constexpr int Room = int((sizeof(AheadFile) + 15) / 16 * 16);

AheadFile& ahead(sqlite3_file* f) {
    return *reinterpret_cast<AheadFile*>(f);
}

const sqlite3_io_methods& diskOf(const AheadFile& a) {
    return *a.disk->pMethods;
}

// Keeps the buffers and the distance learned so far; only what was read from the disk counts as
// stale.
void forget(AheadFile& a) {
    for (Window& w : a.windows)
        w.at = -1;
    a.size = -1;
}

int readAsItComes(AheadFile& a, void* buffer, int amount, sqlite3_int64 offset) {
    return diskOf(a).xRead(a.disk, buffer, amount, offset);
}

int aheadClose(sqlite3_file* f) {
    AheadFile& a = ahead(f);
    for (Window& w : a.windows) {
        delete[] w.bytes;
        w.bytes = nullptr;
    }
    return diskOf(a).xClose(a.disk);
}

int aheadRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    AheadFile& a = ahead(f);
    if (a.lock < SQLITE_LOCK_SHARED || a.logged || amount <= 0 || amount > MostAhead)
        return readAsItComes(a, buffer, amount, offset);
    for (Window& w : a.windows)
        if (w.at >= 0 && offset >= w.at && offset + amount <= w.at + w.size) {
            std::memcpy(buffer, w.bytes + (offset - w.at), std::size_t(amount));
            w.used += amount;
            a.lastEnd = offset + amount;
            return SQLITE_OK;
        }
    // A read follows if it starts at or a little past the last end, so skipped pages don't break a
    // run. With 16384 ahead and a last end of 40960, offsets 40960 to 57343 follow; any step back
    // does not.
    const bool follows =
        a.lastEnd >= 0 && offset >= a.lastEnd && offset < a.lastEnd + std::max(a.ahead, 2 * LeastAhead);
    a.lastEnd = offset + amount;
    // Reading ahead is off: the sixteenth following read in a row turns it on again at FirstAhead,
    // and one jump sets the count back to zero.
    if (a.ahead == 0) {
        a.streak = follows ? a.streak + 1 : 0;
        if (a.streak < AheadAgainAfter)
            return readAsItComes(a, buffer, amount, offset);
        a.ahead = FirstAhead;
        a.streak = 0;
    }
    if (!follows)
        return readAsItComes(a, buffer, amount, offset);
    if (a.size < 0 && diskOf(a).xFileSize(a.disk, &a.size) != SQLITE_OK) {
        a.size = -1;
        return readAsItComes(a, buffer, amount, offset);
    }
    // Never reaches past the end of the file. A read that itself crosses the end goes to the disk
    // layer, which reports the short read as the engine expects.
    const sqlite3_int64 size = std::min<sqlite3_int64>(a.ahead, a.size - offset);
    if (size < amount)
        return readAsItComes(a, buffer, amount, offset);
    Window& w = a.windows[a.next];
    a.next = (a.next + 1) % int(std::size(a.windows));
    // Judges the block about to be replaced. Of 16384 bytes, under 4096 used halves the distance
    // to 8192, and 8192 or more doubles it to 32768; between them it stays.
    if (w.at >= 0) {
        // Little of the last one read: the pages are far apart, read less ahead.
        if (w.used * 4 < w.size)
            a.ahead = a.ahead <= LeastAhead ? 0 : a.ahead / 2;
        else if (w.used * 2 >= w.size)
            a.ahead = std::min(MostAhead, a.ahead * 2);
    }
    // Marked empty before the buffer is overwritten, so a failed read can't leave old bounds over
    // new bytes. The caller's own range is then read alone and gives its own result.
    w.at = -1;
    if (!w.bytes)
        w.bytes = new (std::nothrow) char[MostAhead];
    if (!w.bytes || diskOf(a).xRead(a.disk, w.bytes, int(size), offset) != SQLITE_OK)
        return readAsItComes(a, buffer, amount, offset);
    w.at = offset;
    w.size = int(size);
    w.used = amount;
    std::memcpy(buffer, w.bytes, std::size_t(amount));
    return SQLITE_OK;
}

int aheadWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    AheadFile& a = ahead(f);
    const int rc = diskOf(a).xWrite(a.disk, buffer, amount, offset);
    if (rc != SQLITE_OK) {
        forget(a);
        return rc;
    }
    // Only the overlap is copied. For a block of 16384 at 8192, a write of 4096 at 20480 lands
    // 12288 bytes into the buffer.
    for (Window& w : a.windows)
        if (w.at >= 0 && offset < w.at + w.size && offset + amount > w.at) {
            const sqlite3_int64 from = std::max(offset, w.at), to = std::min(offset + amount, w.at + w.size);
            std::memcpy(w.bytes + (from - w.at), static_cast<const char*>(buffer) + (from - offset),
                        std::size_t(to - from));
        }
    if (a.size >= 0)
        a.size = std::max(a.size, offset + amount);
    return rc;
}

int aheadTruncate(sqlite3_file* f, sqlite3_int64 size) {
    AheadFile& a = ahead(f);
    forget(a);
    return diskOf(a).xTruncate(a.disk, size);
}

// Nothing to flush here first, as no write is held back.
int aheadSync(sqlite3_file* f, int flags) {
    return diskOf(ahead(f)).xSync(ahead(f).disk, flags);
}

int aheadFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return diskOf(ahead(f)).xFileSize(ahead(f).disk, size);
}

int aheadLock(sqlite3_file* f, int lock) {
    AheadFile& a = ahead(f);
    const int rc = diskOf(a).xLock(a.disk, lock);
    if (rc == SQLITE_OK) {
        // Raising a lock already shared keeps the blocks: no other process could write meanwhile.
        if (a.lock < SQLITE_LOCK_SHARED)
            forget(a); // another may have written since
        a.lock = std::max(a.lock, lock);
    }
    return rc;
}

int aheadUnlock(sqlite3_file* f, int lock) {
    AheadFile& a = ahead(f);
    const int rc = diskOf(a).xUnlock(a.disk, lock);
    // After a failed unlock the lock really held is unknown, so it counts as none and reads go to
    // the disk until the next lock succeeds.
    if (rc != SQLITE_OK || lock < SQLITE_LOCK_SHARED) {
        forget(a);
        a.lock = SQLITE_LOCK_NONE;
    } else {
        a.lock = lock;
    }
    return rc;
}

int aheadCheckReservedLock(sqlite3_file* f, int* out) {
    return diskOf(ahead(f)).xCheckReservedLock(ahead(f).disk, out);
}

int aheadFileControl(sqlite3_file* f, int op, void* arg) {
    AheadFile& a = ahead(f);
    // What a control may do to the file is not looked into: read it again.
    if (op != SQLITE_FCNTL_PRAGMA)
        forget(a);
    return diskOf(a).xFileControl(a.disk, op, arg);
}

int aheadSectorSize(sqlite3_file* f) {
    return diskOf(ahead(f)).xSectorSize(ahead(f).disk);
}

int aheadDeviceCharacteristics(sqlite3_file* f) {
    return diskOf(ahead(f)).xDeviceCharacteristics(ahead(f).disk);
}

int aheadShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    AheadFile& a = ahead(f);
    // With a write-ahead log, another connection's checkpoint may write the file while this one
    // holds its shared lock, so blocks could go stale unnoticed. Stays set until the file is
    // opened again.
    a.logged = true;
    forget(a);
    return diskOf(a).xShmMap(a.disk, region, size, extend, out);
}

int aheadShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return diskOf(ahead(f)).xShmLock(ahead(f).disk, offset, n, flags);
}

void aheadShmBarrier(sqlite3_file* f) {
    diskOf(ahead(f)).xShmBarrier(ahead(f).disk);
}

int aheadShmUnmap(sqlite3_file* f, int deleteFlag) {
    return diskOf(ahead(f)).xShmUnmap(ahead(f).disk, deleteFlag);
}

int aheadFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return diskOf(ahead(f)).xFetch(ahead(f).disk, offset, amount, out);
}

int aheadUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    return diskOf(ahead(f)).xUnfetch(ahead(f).disk, offset, page);
}

const sqlite3_io_methods aheadMethods = {
    3,
    aheadClose,
    aheadRead,
    aheadWrite,
    aheadTruncate,
    aheadSync,
    aheadFileSize,
    aheadLock,
    aheadUnlock,
    aheadCheckReservedLock,
    aheadFileControl,
    aheadSectorSize,
    aheadDeviceCharacteristics,
    aheadShmMap,
    aheadShmLock,
    aheadShmBarrier,
    aheadShmUnmap,
    aheadFetch,
    aheadUnfetch,
};

} // namespace

int ReadAheadFileSize(const sqlite3_vfs* disk) {
    return Room + disk->szOsFile;
}

int OpenReadingAhead(sqlite3_vfs* disk, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    AheadFile& a = ahead(f);
    // Null methods tell the engine there is nothing to close if opening fails.
    a.base.pMethods = nullptr;
    a.disk = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + Room);
    a.disk->pMethods = nullptr;
    const int rc = disk->xOpen(disk, name, a.disk, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    if (!a.disk->pMethods)
        return SQLITE_CANTOPEN;
    // aheadMethods promises version 3, so an older disk layer is opened directly in `f` and the
    // engine calls it without this layer.
    if (a.disk->pMethods->iVersion < 3) {
        // A disk layer without what the engine may ask of a version-3 file.
        a.disk->pMethods->xClose(a.disk);
        return disk->xOpen(disk, name, f, flags, outFlags);
    }
    a.lock = SQLITE_LOCK_NONE;
    a.logged = false;
    a.size = a.lastEnd = -1;
    // The engine hands over raw memory, so the buffer pointers must be null before a read tests
    // them or a close deletes them.
    for (Window& w : a.windows)
        w = Window{};
    a.next = 0;
    a.ahead = FirstAhead;
    a.streak = 0;
    a.base.pMethods = &aheadMethods;
    return SQLITE_OK;
}
