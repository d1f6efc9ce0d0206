// A SQLite file system for tests that passes everything to the real one, except the faults it is
// told to raise: a full disk (every write refused), a failing disk (every read refused) or files
// turned immutable; it also counts the shared-memory maps and the busy waits SQLite asks for.
#pragma once

namespace faultvfs {

/// While alive, the fault file system is SQLite's default; faults start off.
class Installed {
public:
    Installed();
    ~Installed();
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

    /// Writes answer SQLITE_FULL and the log's index cannot grow, as on a disk without free space.
    void setDiskFull(bool on);
    /// Reads answer SQLITE_IOERR_READ, as on a failing disk.
    void setReadError(bool on);
    /// Files are immutable, as after `chattr +i`: writes, truncations and new files are refused
    /// (SQLITE_IOERR_WRITE, as for EPERM), and the shared memory already mapped becomes read-only,
    /// so that a write into it kills the process as the kernel's SIGBUS does.
    void setImmutable(bool on);

    /// How many times SQLite mapped a region of a log's shared-memory index.
    int shmMaps() const;
    /// The time SQLite slept so far waiting for locks (its busy handler), in milliseconds.
    long long sleptMs() const;
};

}  // namespace faultvfs
