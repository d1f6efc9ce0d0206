// A SQLite file system for tests that passes everything to the real one, except the faults it is
// told to raise: a full disk (every write refused) or a failing disk (every read refused).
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
};

}  // namespace faultvfs
