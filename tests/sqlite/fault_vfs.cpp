// The fault file system: a shim over SQLite's default file system whose files forward every call
// to the real file unless a fault is on.
#include "fault_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace faultvfs {

namespace {

// Puts a thin layer between SQLite and its default file system so that tests can make reads or
// writes fail on demand. Installed copies the default file system's table, swaps in its own xOpen
// and registers the copy as the default. Each file opened through it carries the shared method
// table, whose functions look up the real file and forward to it. The two fault flags belong to
// the whole process, so switching one also affects files that are already open.
std::atomic<bool> diskFull{false};
std::atomic<bool> readError{false};
sqlite3_vfs* real = nullptr;
sqlite3_vfs shim;
sqlite3_io_methods methods;

// SQLite allocates this block and knows it only as a sqlite3_file, so base must stay the first
// member for the casts to hold.
struct File {
    sqlite3_file base;
    sqlite3_file* inner;  // the real file, stored right after this struct
};

sqlite3_file* in(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }
const sqlite3_io_methods* m(sqlite3_file* f) { return in(f)->pMethods; }

int xClose(sqlite3_file* f) { return m(f)->xClose(in(f)); }
int xRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    if (readError) return SQLITE_IOERR_READ;
    return m(f)->xRead(in(f), buf, amt, off);
}
int xWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
    // The refusal comes before the real file is touched, so no part of the data is written.
    if (diskFull) return SQLITE_FULL;
    return m(f)->xWrite(in(f), buf, amt, off);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return m(f)->xTruncate(in(f), size); }
int xSync(sqlite3_file* f, int flags) { return m(f)->xSync(in(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return m(f)->xFileSize(in(f), size); }
int xLock(sqlite3_file* f, int l) { return m(f)->xLock(in(f), l); }
int xUnlock(sqlite3_file* f, int l) { return m(f)->xUnlock(in(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return m(f)->xCheckReservedLock(in(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return m(f)->xFileControl(in(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return m(f)->xSectorSize(in(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return m(f)->xDeviceCharacteristics(in(f)); }
// Only a call that asks to extend is refused; mapping a part of the index that already exists
// still works on a full disk.
int xShmMap(sqlite3_file* f, int pg, int size, int extend, void volatile** out) {
    if (diskFull && extend) return SQLITE_IOERR_SHMSIZE;  // no room to grow the log's index
    return m(f)->xShmMap(in(f), pg, size, extend, out);
}
int xShmLock(sqlite3_file* f, int off, int n, int flags) { return m(f)->xShmLock(in(f), off, n, flags); }
void xShmBarrier(sqlite3_file* f) { m(f)->xShmBarrier(in(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return m(f)->xShmUnmap(in(f), del); }
int xFetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** out) { return m(f)->xFetch(in(f), off, amt, out); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return m(f)->xUnfetch(in(f), off, p); }

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    file->base.pMethods = nullptr;
    int rc = real->xOpen(real, name, file->inner, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open, so the outer file
    // gets its methods exactly when the inner one did.
    if (file->inner->pMethods) file->base.pMethods = &methods;
    return rc;
}

}  // namespace

Installed::Installed() {
    diskFull = false;
    readError = false;
    // Must run before the shim is registered as the default, or the lookup could return the shim
    // and xOpen would call itself.
    real = sqlite3_vfs_find(nullptr);
    shim = *real;  // the path, time and random calls are the real file system's own
    shim.zName = "weighin-fault";
    // SQLite reserves this many bytes per file: with 8-byte pointers, 16 for File plus whatever
    // the real file needs behind it.
    shim.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    shim.xOpen = xOpen;
    shim.pNext = nullptr;
    methods = sqlite3_io_methods{3,        xClose,        xRead,     xWrite,       xTruncate,  xSync,
                                 xFileSize, xLock,        xUnlock,   xCheckReservedLock, xFileControl,
                                 xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier,
                                 xShmUnmap, xFetch,       xUnfetch};
    // The 1 makes the shim the default, so code that opens a database without naming a file system
    // goes through it.
    sqlite3_vfs_register(&shim, 1);
}

Installed::~Installed() {
    sqlite3_vfs_unregister(&shim);
    diskFull = false;
    readError = false;
}

void Installed::setDiskFull(bool on) { diskFull = on; }
void Installed::setReadError(bool on) { readError = on; }

}  // namespace faultvfs
