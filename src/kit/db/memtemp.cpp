/*
 * Puts a layer over the platform's SQLite file system that holds nameless files in memory and
 * passes named ones on. KeepTempFilesInMemory finds the default file system, keeps it in the
 * shared `disk`, and registers the layer as the new default; this must come before connections
 * open. From then on vfsOpen decides file by file: a nameless one gets memMethods, so its reads
 * and writes go to the mem functions, while a named one is opened through `disk`.
 * SortThroughTempFiles then switches a connection to temporary files, provided its main database
 * was opened through this layer.
 */
#include "kit/db/memtemp.h"
#include "kit/db/readahead.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Set before memTemp is registered; the forwarding functions below use it without a null check.
sqlite3_vfs* disk = nullptr;

// A nameless file: its bytes in chunks, so that a growing sort run is never
// copied to grow.
struct MemFile {
    // Must stay first: the engine hands over a sqlite3_file pointer, which mem() casts to the
    // whole struct.
    sqlite3_file base;
    // A plain pointer, because the engine allocates the struct as raw bytes and runs no
    // constructor or destructor; vfsOpen creates the vector and memClose deletes it.
    std::vector<std::unique_ptr<char[]>>* chunks;
    sqlite3_int64 size;
};

constexpr sqlite3_int64 Chunk = 64 * 1024;

MemFile& mem(sqlite3_file* f) {
    return *reinterpret_cast<MemFile*>(f);
}

int memClose(sqlite3_file* f) {
    delete mem(f).chunks;
    mem(f).chunks = nullptr;
    return SQLITE_OK;
}

int memRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    MemFile& m = mem(f);
    auto* out = static_cast<char*>(buffer);
    // Zero when the offset lies at or past the end, so the loop is skipped.
    const sqlite3_int64 have = std::clamp<sqlite3_int64>(m.size - offset, 0, amount);
    for (sqlite3_int64 done = 0; done < have;) {
        const sqlite3_int64 at = offset + done;
        // Stops at the chunk's edge: 10 bytes at offset 65530 take 6 from the first chunk and 4
        // from the second.
        const sqlite3_int64 n = std::min(have - done, Chunk - at % Chunk);
        std::memcpy(out + done, (*m.chunks)[std::size_t(at / Chunk)].get() + at % Chunk, std::size_t(n));
        done += n;
    }
    if (have < amount) {
        // The engine requires the unread tail of a short read to be zeroed.
        std::memset(out + have, 0, std::size_t(amount - have));
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

int memWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    MemFile& m = mem(f);
    const auto* in = static_cast<const char*>(buffer);
    try {
        const sqlite3_int64 end = offset + amount;
        // All chunks are made before a byte is copied, so running out of memory leaves the size
        // and the contents as they were; chunks already added stay for a later write.
        while (sqlite3_int64(m.chunks->size()) * Chunk < end)
            m.chunks->push_back(std::make_unique<char[]>(std::size_t(Chunk)));
    } catch (const std::bad_alloc&) {
        return SQLITE_IOERR_NOMEM;
    }
    for (sqlite3_int64 done = 0; done < amount;) {
        const sqlite3_int64 at = offset + done;
        const sqlite3_int64 n = std::min(amount - done, Chunk - at % Chunk);
        std::memcpy((*m.chunks)[std::size_t(at / Chunk)].get() + at % Chunk, in + done, std::size_t(n));
        done += n;
    }
    // A write past the end leaves the bytes between as zeros, as a file would.
    if (offset > m.size)
        for (sqlite3_int64 at = m.size; at < offset;) {
            const sqlite3_int64 n = std::min(offset - at, Chunk - at % Chunk);
            // New chunks come zeroed, but the last chunk kept by memTruncate still has old bytes
            // past the size: after a cut to 40, a write at 100 must clear 40 to 99.
            std::memset((*m.chunks)[std::size_t(at / Chunk)].get() + at % Chunk, 0, std::size_t(n));
            at += n;
        }
    m.size = std::max(m.size, offset + amount);
    return SQLITE_OK;
}

int memTruncate(sqlite3_file* f, sqlite3_int64 size) {
    MemFile& m = mem(f);
    if (size < m.size) {
        m.size = size;
        // Rounds up to whole chunks: 70000 bytes keep two, 65536 keep one, 0 keeps none.
        m.chunks->resize(std::size_t((size + Chunk - 1) / Chunk));
    }
    return SQLITE_OK;
}

int memSync(sqlite3_file*, int) {
    return SQLITE_OK;
}

int memFileSize(sqlite3_file* f, sqlite3_int64* size) {
    *size = mem(f).size;
    return SQLITE_OK;
}

int memLock(sqlite3_file*, int) {
    return SQLITE_OK;
}

int memCheckReservedLock(sqlite3_file*, int* out) {
    *out = 0;
    return SQLITE_OK;
}

int memFileControl(sqlite3_file*, int, void*) {
    // The engine's answer for a request not handled here.
    return SQLITE_NOTFOUND;
}

int memSectorSize(sqlite3_file*) {
    return 4096;
}

int memDeviceCharacteristics(sqlite3_file*) {
    return 0;
}

// Version 1 tells the engine not to call the shared-memory and mapping entries, which are null.
const sqlite3_io_methods memMethods = {
    1,        memClose,         memRead,      memWrite,      memTruncate,          memSync, memFileSize,
    memLock,  memLock,          memCheckReservedLock, memFileControl, memSectorSize, memDeviceCharacteristics,
    nullptr,  nullptr,          nullptr,      nullptr,       nullptr,              nullptr,
};

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    // The database file itself is read ahead; other named files, such as its journal, go straight
    // to the disk.
    if (name && (flags & SQLITE_OPEN_MAIN_DB))
        return OpenReadingAhead(disk, name, f, flags, outFlags);
    if (name)
        return disk->xOpen(disk, name, f, flags, outFlags);
    MemFile& m = mem(f);
    // The engine closes a file whose methods are set even if opening failed, so they stay null
    // until the chunks exist.
    m.base.pMethods = nullptr;
    m.chunks = new (std::nothrow) std::vector<std::unique_ptr<char[]>>();
    if (!m.chunks)
        return SQLITE_NOMEM;
    m.size = 0;
    m.base.pMethods = &memMethods;
    if (outFlags)
        *outFlags = flags;
    return SQLITE_OK;
}

// Everything else is the disk's.
int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) {
    // Passes `disk` and not the layer's own pointer, since the disk's functions expect their own
    // object.
    return disk->xDelete(disk, name, syncDir);
}
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return disk->xAccess(disk, name, flags, out);
}
int fullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return disk->xFullPathname(disk, name, n, out);
}
void* dlOpen(sqlite3_vfs*, const char* name) {
    return disk->xDlOpen(disk, name);
}
void dlError(sqlite3_vfs*, int n, char* out) {
    disk->xDlError(disk, n, out);
}
void (*dlSym(sqlite3_vfs*, void* lib, const char* symbol))(void) {
    return disk->xDlSym(disk, lib, symbol);
}
void dlClose(sqlite3_vfs*, void* lib) {
    disk->xDlClose(disk, lib);
}
int randomness(sqlite3_vfs*, int n, char* out) {
    return disk->xRandomness(disk, n, out);
}
int vfsSleep(sqlite3_vfs*, int us) {
    return disk->xSleep(disk, us);
}
int currentTime(sqlite3_vfs*, double* out) {
    return disk->xCurrentTime(disk, out);
}
int lastError(sqlite3_vfs*, int n, char* out) {
    return disk->xGetLastError ? disk->xGetLastError(disk, n, out) : 0;
}
int currentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return disk->xCurrentTimeInt64(disk, out);
}
int setSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return disk->xSetSystemCall(disk, name, call);
}
sqlite3_syscall_ptr getSystemCall(sqlite3_vfs*, const char* name) {
    return disk->xGetSystemCall(disk, name);
}
const char* nextSystemCall(sqlite3_vfs*, const char* name) {
    return disk->xNextSystemCall(disk, name);
}

// Static because the engine keeps the pointer after registration; its address also identifies the
// layer in SortThroughTempFiles.
sqlite3_vfs memTemp;

} // namespace

void KeepTempFilesInMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        // Must run before the registration below, after which the default would be this layer and
        // its calls would forward to themselves.
        disk = sqlite3_vfs_find(nullptr);
        if (!disk || disk->iVersion < 3)
            return; // the engine's own way, in one list in memory
        // The engine allocates one block of this size per file before vfsOpen picks the kind, so
        // it must fit the larger of the two.
        memTemp = sqlite3_vfs{3,
                              std::max(ReadAheadFileSize(disk), int(sizeof(MemFile))),
                              disk->mxPathname,
                              nullptr,
                              "qy-memtemp",
                              nullptr,
                              vfsOpen,
                              vfsDelete,
                              vfsAccess,
                              fullPathname,
                              dlOpen,
                              dlError,
                              dlSym,
                              dlClose,
                              randomness,
                              vfsSleep,
                              currentTime,
                              lastError,
                              currentTimeInt64,
                              setSystemCall,
                              getSystemCall,
                              nextSystemCall};
        // The 1 makes it the default, used by connections that name no file system.
        sqlite3_vfs_register(&memTemp, 1);
    });
}

void SortThroughTempFiles(sqlite3* db) {
    // Only where the nameless files are ours: the disk's would be in the clear.
    sqlite3_vfs* vfs = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) == SQLITE_OK && vfs == &memTemp)
        sqlite3_exec(db, "PRAGMA temp_store=FILE", nullptr, nullptr, nullptr);
}
