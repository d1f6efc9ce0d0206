// The fault file system: a shim over SQLite's default file system whose files forward every call
// to the real file unless a fault is on.
#include "fault_vfs.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace faultvfs {

namespace {

// Registers a copy of SQLite's default file system as the new default, with its own open, delete
// and sleep. Opening a file places the real file's object behind a small wrapper, and the I/O
// methods unwrap it and forward the call unless a switch makes them return an error. The switches
// and counters are shared by all files opened this way, and Installed resets them when it is
// created. Shared-memory regions are remembered as well, because SQLite writes to them directly,
// without a call that could be refused.
std::atomic<bool> diskFull{false};
std::atomic<bool> readError{false};
std::atomic<bool> immutable{false};
std::atomic<int> shmMapCount{0};
std::atomic<long long> sleptUs{0};
sqlite3_vfs* real = nullptr;
sqlite3_vfs shim;
sqlite3_io_methods methods;

// SQLite allocates szOsFile bytes and treats them as a sqlite3_file, so base has to stay the first
// member.
struct File {
    sqlite3_file base;
    sqlite3_file* inner;  // the real file, stored right after this struct
};

sqlite3_file* in(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }
const sqlite3_io_methods* m(sqlite3_file* f) { return in(f)->pMethods; }

// The shared-memory regions handed out, so that they can be made read-only with their files.
struct Region {
    // The wrapper's file, not the real one; xShmUnmap finds the regions to drop by it.
    sqlite3_file* file;
    void* at;
    int size;
};
// Guards regions, which connections on several threads may change.
std::mutex regionsLock;
std::vector<Region> regions;

void protect(const Region& r, bool writable) {
    ::mprotect(r.at, static_cast<std::size_t>(r.size), writable ? PROT_READ | PROT_WRITE : PROT_READ);
}

int xClose(sqlite3_file* f) { return m(f)->xClose(in(f)); }
int xRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    if (readError) return SQLITE_IOERR_READ;
    return m(f)->xRead(in(f), buf, amt, off);
}
// Immutable is tested first, so with both switches on the caller gets the I/O error and not
// SQLITE_FULL.
int xWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
    if (immutable) return SQLITE_IOERR_WRITE;
    if (diskFull) return SQLITE_FULL;
    return m(f)->xWrite(in(f), buf, amt, off);
}
// A full disk doesn't stop this, since truncating asks for no new space.
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (immutable) return SQLITE_IOERR_TRUNCATE;
    return m(f)->xTruncate(in(f), size);
}
int xSync(sqlite3_file* f, int flags) { return m(f)->xSync(in(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return m(f)->xFileSize(in(f), size); }
int xLock(sqlite3_file* f, int l) { return m(f)->xLock(in(f), l); }
int xUnlock(sqlite3_file* f, int l) { return m(f)->xUnlock(in(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return m(f)->xCheckReservedLock(in(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return m(f)->xFileControl(in(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return m(f)->xSectorSize(in(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return m(f)->xDeviceCharacteristics(in(f)); }
int xShmMap(sqlite3_file* f, int pg, int size, int extend, void volatile** out) {
    if ((diskFull || immutable) && extend) return SQLITE_IOERR_SHMSIZE;  // the log's index cannot grow
    int rc = m(f)->xShmMap(in(f), pg, size, extend, out);
    // A call that doesn't extend can succeed with a null pointer when the region doesn't exist
    // yet; that isn't counted or recorded.
    if (rc == SQLITE_OK && *out) {
        ++shmMapCount;
        Region r{f, const_cast<void*>(*out), size};
        std::lock_guard<std::mutex> hold(regionsLock);
        // Connections in one process can be given the same address, so it is stored once, while
        // the count above still goes up for each call.
        if (std::none_of(regions.begin(), regions.end(), [&](const Region& k) { return k.at == r.at; })) {
            regions.push_back(r);
            // A region first mapped while the switch is on has missed setImmutable's loop, so it
            // is protected here.
            if (immutable) protect(r, false);
        }
    }
    return rc;
}
int xShmLock(sqlite3_file* f, int off, int n, int flags) { return m(f)->xShmLock(in(f), off, n, flags); }
void xShmBarrier(sqlite3_file* f) { m(f)->xShmBarrier(in(f)); }
int xShmUnmap(sqlite3_file* f, int del) {
    {
        // Forgets the regions before the real unmap, so that setImmutable doesn't change the
        // protection of memory that is gone.
        std::lock_guard<std::mutex> hold(regionsLock);
        std::erase_if(regions, [f](const Region& r) { return r.file == f; });
    }
    return m(f)->xShmUnmap(in(f), del);
}
int xFetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** out) { return m(f)->xFetch(in(f), off, amt, out); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return m(f)->xUnfetch(in(f), off, p); }

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    // Points just past this struct, into the extra bytes that szOsFile asks for.
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the real
    // file has methods to forward to.
    file->base.pMethods = nullptr;
    if (immutable && name) {
        // An immutable file opens for reading only, and nothing new can be made next to it.
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    int rc = real->xOpen(real, name, file->inner, flags, outFlags);
    if (file->inner->pMethods) file->base.pMethods = &methods;
    return rc;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    if (immutable) return SQLITE_IOERR_DELETE;
    return real->xDelete(real, name, syncDir);
}

int xSleep(sqlite3_vfs*, int microseconds) {
    // Counts the time asked for and then really sleeps, so waits on a busy database keep their
    // normal timing.
    sleptUs += microseconds;
    return real->xSleep(real, microseconds);
}

}  // namespace

Installed::Installed() {
    diskFull = false;
    readError = false;
    immutable = false;
    shmMapCount = 0;
    sleptUs = 0;
    // Looked up before the shim is registered as default; afterwards this call would return the
    // shim, which would forward to itself.
    real = sqlite3_vfs_find(nullptr);
    shim = *real;  // the path, time and random calls are the real file system's own
    shim.zName = "weighin-fault";
    // Room for the wrapper and the real file's object behind it.
    shim.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    shim.xOpen = xOpen;
    shim.xDelete = xDelete;
    shim.xSleep = xSleep;
    shim.pNext = nullptr;
    // Version 3 tells SQLite that the shared-memory and fetch methods are present.
    methods = sqlite3_io_methods{3,        xClose,        xRead,     xWrite,       xTruncate,  xSync,
                                 xFileSize, xLock,        xUnlock,   xCheckReservedLock, xFileControl,
                                 xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier,
                                 xShmUnmap, xFetch,       xUnfetch};
    // The 1 makes it the default, so connections that name no file system go through it.
    sqlite3_vfs_register(&shim, 1);
}

Installed::~Installed() {
    sqlite3_vfs_unregister(&shim);
    diskFull = false;
    readError = false;
    // Also makes the regions still recorded writable again, which clearing the flag alone wouldn't
    // do.
    setImmutable(false);
}

void Installed::setDiskFull(bool on) { diskFull = on; }
void Installed::setReadError(bool on) { readError = on; }

void Installed::setImmutable(bool on) {
    // Set before taking the lock: a region being mapped meanwhile is either already in the list
    // for this loop or sees the new value in xShmMap.
    immutable = on;
    std::lock_guard<std::mutex> hold(regionsLock);
    for (const Region& r : regions) protect(r, !on);
}

int Installed::shmMaps() const { return shmMapCount; }
// Whole milliseconds, rounded down: 1999 microseconds give 1.
long long Installed::sleptMs() const { return sleptUs / 1000; }

}  // namespace faultvfs
