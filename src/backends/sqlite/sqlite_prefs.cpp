// SqlitePrefs: WAL journal held exclusively by the game, synchronous writes, values bound as
// parameters, an integrity check of the file at open, and a failure policy that moves a file aside
// only when it is really damaged.
#include "backends/sqlite/sqlite_prefs.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <mutex>

#include <unistd.h>

#include <nlohmann/json.hpp>

namespace backends {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "num REAL, txt TEXT) WITHOUT ROWID";

// What a failed open or check means for the file.
enum class Fault { None, Damaged, ReadOnly, Locked, Other };

Fault classify(int code) {
    if (code == SQLITE_IOERR_SHMSIZE) return Fault::ReadOnly;  // no room on the disk for the log's index
    switch (code & 0xff) {
        case SQLITE_OK: return Fault::None;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return Fault::Damaged;
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_FULL: return Fault::ReadOnly;  // nothing can be written here, but it can be read
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return Fault::Locked;
        default: return Fault::Other;
    }
}

// SQLite's text for the last error, with the system's reason for an I/O error (a write the
// storage refused says "Operation not permitted", a failing disk "Input/output error").
std::string errorText(sqlite3* db) {
    std::string text = sqlite3_errmsg(db);
    const int sys = sqlite3_system_errno(db);
    if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_IOERR && sys != 0) text += std::string(": ") + std::strerror(sys);
    return text;
}

struct Result {
    int code = SQLITE_OK;
    std::string why;
    std::string first;  // first column of the first row
};

// Runs one statement to its end.
Result run(sqlite3* db, const char* sql) {
    Result r;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        bool firstRow = true;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (firstRow) {
                const unsigned char* t = sqlite3_column_text(st, 0);
                r.first = t ? reinterpret_cast<const char*>(t) : "";
            }
            firstRow = false;
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        r.code = sqlite3_extended_errcode(db);
        if (r.code == SQLITE_OK) r.code = rc;
        r.why = errorText(db);
    }
    sqlite3_finalize(st);
    return r;
}

struct Connection {
    sqlite3* db = nullptr;
    Fault fault = Fault::None;
    std::string why;
    int code = SQLITE_OK;
    bool readOnly = false;
    bool lockingReader = false;  // a reader of the file and its log, which takes the file's locks

    void fail(int c, std::string w, Fault f) {
        code = c;
        why = std::move(w);
        fault = f;
        sqlite3_close(db);
        db = nullptr;
    }
};

// Opens `name` and checks that it is a sound store. With `write`, also switches to the WAL journal
// and creates the table. A connection SQLite could only open for reading says so. With `fresh`
// (nothing was stored at `name` before, so SQLite creates the file) there is nothing to check.
//
// A writing connection holds the file exclusively from its first read to its close. The game is
// the store's only user, and in this mode SQLite keeps the log's index in the process's own memory
// instead of a shared file mapped into it: a mapped index kills the process (SIGBUS) when the
// storage turns read-only under it, where a refused write is only an error. Files written in the
// shared mode open as they are (the log is read into the private index) and stay readable by it.
Connection connect(const std::string& name, int flags, bool write, int busyMs, bool fresh = false) {
    // The store is a few pages: SQLite's page cache takes each page from the heap as it reads it,
    // instead of setting aside room for twenty pages per connection up front (87 KB each). It
    // only applies before SQLite's first use in the process; later it changes nothing.
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0); });
    Connection c;
    int rc = sqlite3_open_v2(name.c_str(), &c.db, flags, nullptr);
    if (rc != SQLITE_OK) {
        c.fail(c.db ? sqlite3_extended_errcode(c.db) : rc, c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(rc),
               classify(rc));
        return c;
    }
    sqlite3_extended_result_codes(c.db, 1);
    sqlite3_busy_timeout(c.db, busyMs);
    // Until the file has passed its checks, closing must not fold the write-ahead log into it
    // and delete the log: a file given up on keeps its log as it was.
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    c.readOnly = sqlite3_db_readonly(c.db, "main") == 1;
    // A write-protected file is left before the first read, which would create its log files
    // with the file's own read-only permissions and keep them so after the file is writable again.
    if (write && c.readOnly) return c.fail(SQLITE_READONLY, "the file is write-protected", Fault::ReadOnly), c;
    Result r;
    // Before the first read, or SQLite maps the shared index when it meets a log.
    if (write && (r = run(c.db, "PRAGMA locking_mode=EXCLUSIVE")).code != SQLITE_OK)
        return c.fail(r.code, r.why, classify(r.code)), c;
    // The first read: a file that is not a database, or is damaged, shows it here. A file about
    // to be created holds nothing to check; a folder that refuses it shows that at the next step.
    if (!fresh) {
        r = run(c.db, "PRAGMA integrity_check");
        if (r.code != SQLITE_OK) return c.fail(r.code, r.why, classify(r.code)), c;
        if (r.first != "ok") return c.fail(SQLITE_CORRUPT, "integrity check: " + r.first, Fault::Damaged), c;
    }
    if (write) {
        for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", kSchema}) {
            r = run(c.db, sql);
            if (r.code != SQLITE_OK) return c.fail(r.code, r.why, classify(r.code)), c;
        }
    }
    // A database that holds a different "prefs" table (or none) is not a store.
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(c.db, "SELECT key, kind, num, txt FROM prefs LIMIT 0", -1, &st, nullptr);
    std::string why = rc == SQLITE_OK ? "" : sqlite3_errmsg(c.db);
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) {
        int code = sqlite3_extended_errcode(c.db);
        Fault f = classify(code);
        // "no such table" and a foreign table answer SQLITE_ERROR: the file is not ours.
        return c.fail(code, "not a preference store: " + why, f == Fault::Other ? Fault::Damaged : f), c;
    }
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return c;
}

std::string uriPath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char ch : fs::absolute(path).string()) {
        if (std::isalnum(ch) || ch == '/' || ch == '.' || ch == '_' || ch == '-' || ch == '~') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

// True when nothing of a store is at `path`: no file and no journal that SQLite would read back
// into a new one. A file that cannot be looked at counts as there.
bool nothingStoredAt(const std::string& path) {
    std::error_code ec;
    for (const std::string& name : {path, path + "-wal", path + "-journal"})
        if (fs::exists(name, ec) || ec) return false;
    return true;
}

// True when new files can be made in the folder of `path` (the store's file would be one).
bool folderTakesFiles(const std::string& path) {
    const fs::path folder = fs::absolute(path).parent_path();
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// Reads a store that cannot be written (a write-protected file, a folder where nothing may be
// created) without creating anything next to it: as an unchanging file when there is no
// write-ahead log (everything is in the file), else as a reader of the file and its log.
Connection connectReadOnly(const std::string& path, int busyMs) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        Connection c;
        c.fault = Fault::Other;
        c.why = "no saved values";
        return c;
    }
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    const bool log = fs::exists(path + "-wal", ec) && fs::file_size(path + "-wal", ec) > 0;  // an empty log holds nothing
    Connection c = connect(uriPath(path) + (log ? "?mode=ro" : "?immutable=1"), flags, false, busyMs);
    if (!c.db && log && c.fault == Fault::ReadOnly) {
        // The log cannot be opened here (its index is missing and cannot be made): the file alone
        // still holds every change up to the last checkpoint.
        Connection older = connect(uriPath(path) + "?immutable=1", flags, false, busyMs);
        if (older.db) {
            older.why = "the latest changes in " + path + "-wal cannot be read: " + c.why;
            c = older;
        }
    }
    c.readOnly = c.db != nullptr;
    c.lockingReader = c.db != nullptr && log && c.why.empty();
    return c;
}

// Renames a damaged store and its journal files to `<path>.corrupt-<seconds>`; the log goes with
// its database (opening the fresh store next to an old log would replay it). Answers the new name,
// or empty with the reason when the store had to stay where it is.
std::string moveAside(const std::string& path, std::string* why) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch()).count();
    std::string aside = path + ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n)
        aside = path + ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        *why = ec.message();
        return {};
    }
    if (fs::exists(path + "-wal", ec)) {
        fs::rename(path + "-wal", aside + "-wal", ec);
        if (ec) {
            *why = "its write-ahead log cannot be moved: " + ec.message();
            std::error_code back;
            fs::rename(aside, path, back);
            return {};
        }
    }
    // The shared-memory index is rebuilt from the log; it goes along so the pair opens as it was.
    if (fs::exists(path + "-shm", ec)) fs::rename(path + "-shm", aside + "-shm", ec);
    return aside;
}

}  // namespace

nlohmann::json SqlitePrefs::defaultSettings() {
    return {{"prefs.busyTimeoutMs", kDefaultBusyTimeoutMs}};
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const std::string& path, Options options) {
    std::unique_ptr<SqlitePrefs> store(new SqlitePrefs(path, std::move(options)));
    // A new store in a folder that takes new files: until the file is made there is nothing to
    // read, and what is written waits in memory as for a store that refuses it for a while.
    if (store->options_.deferCreation && nothingStoredAt(path) && folderTakesFiles(path)) {
        store->creationDeferred_ = true;
        return store;
    }
    store->openFile();
    return store;
}

void SqlitePrefs::createDeferredFile() {
    if (!creationDeferred_) return;
    creationDeferred_ = false;
    openFile();
    if (pendingChanges() > 0) flush("write the values set before the file was made");
}

void SqlitePrefs::openFile() {
    const std::string& path = path_;
    const int busyMs = options_.busyTimeoutMs;
    auto error = [&](const std::string& line) {
        if (options_.onError) options_.onError("preference store " + path + " " + line);
    };
    const int rw = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    Connection c = connect(path, rw, true, busyMs, nothingStoredAt(path));
    const Connection first = c;
    if (c.fault == Fault::Damaged) {
        std::string why;
        std::string aside = moveAside(path, &why);
        if (aside.empty()) {
            error("is damaged (" + c.why + ") and cannot be moved aside (" + why +
                  "); the file is left as it is and changes in this run will not be kept");
        } else {
            error("is not valid (" + c.why + "); moved to " + aside + ", starting fresh");
            c = connect(path, rw, true, busyMs, nothingStoredAt(path));
            if (!c.db) error("cannot be created (" + c.why + "); changes in this run will not be kept");
        }
    } else if (c.fault == Fault::ReadOnly || c.fault == Fault::Other) {
        // Nothing can be written, or the file failed in another way: what can still be read is
        // read, without creating or changing anything. Only a store that cannot be written is
        // tried again for writing later; after any other error the file is left alone.
        reopen_ = c.fault == Fault::ReadOnly;
        Connection ro = connectReadOnly(path, busyMs);
        if (ro.db) {
            c = ro;
            error("can only be read (" + first.why + (ro.why.empty() ? "" : "; " + ro.why) +
                  "); saved values are used, changes in this run will not be kept" +
                  (reopen_ ? " unless it becomes writable" : ""));
        } else if (ro.fault == Fault::Other && ro.why == "no saved values") {
            error("cannot be created (" + c.why + "); changes in this run will not be kept");
        } else {
            error("cannot be read (" + c.why + (ro.why == c.why ? "" : "; reading it alone: " + ro.why) +
                  "); the file is left as it is, this run starts from defaults and its changes will not be kept");
        }
    } else if (c.fault == Fault::Locked) {
        error("is locked by another program (" + c.why + ", waited " + std::to_string(busyMs) +
              " ms); the file is left as it is, this run starts from defaults and its changes will not be kept");
    }
    if (c.db && c.readOnly) {
        storeError_ = "the store can only be read: " + first.why;
        logged_.insert(SQLITE_READONLY);
        logged_.insert(first.code & 0xff);
    } else if (!c.db) {
        storeError_ = "the store cannot be used: " + c.why;
        logged_.insert(c.code & 0xff);
    }
    db_ = c.db;
    writable_ = c.db && !c.readOnly;
    // A reader of a file and its log shares the file's locks, which a writer must wait for.
    readerLocks_ = c.db && c.readOnly && c.lockingReader;
    // From now on every wait for another program's lock is a wait inside a frame.
    if (c.db) sqlite3_busy_timeout(c.db, kPlayBusyTimeoutMs);
}

SqlitePrefs::~SqlitePrefs() {
    // A store closed before its file was made makes it now, as the open would have; nothing is
    // logged this late (whoever took the lines may be gone).
    if (creationDeferred_) {
        options_.onError = nullptr;
        options_.onInfo = nullptr;
        createDeferredFile();
    }
    // A last attempt for changes the file refused earlier; nothing is logged this late. The game
    // is closing, so a lock is waited for as long as at the start.
    if (db_ && pendingChanges() > 0) {
        std::string why;
        if (reopenWritable(options_.busyTimeoutMs, &why) == SQLITE_OK) {
            sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
            apply(&why);
        }
    }
    if (db_) sqlite3_close(db_);
}

int SqlitePrefs::reopenWritable(int busyMs, std::string* why) {
    // Only a store that was read must be opened again: one that was never read stays untouched,
    // as its saved values would otherwise be replaced by this run's.
    if (!db_) return *why = storeError_, SQLITE_CANTOPEN;
    if (writable_) return SQLITE_OK;
    if (!reopen_) return *why = storeError_.empty() ? "the store is read-only" : storeError_, SQLITE_READONLY;
    // The writer holds the file alone, so a reader that shares its locks steps aside first and
    // comes back when the file still refuses changes.
    if (readerLocks_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    Connection c = connect(path_, SQLITE_OPEN_READWRITE, true, busyMs);
    if (!c.db || c.readOnly) {
        sqlite3_close(c.db);
        // Still locked is said as such; otherwise the file refuses changes as it did before.
        const bool locked = !c.db && c.fault == Fault::Locked;
        *why = locked ? c.why : storeError_.empty() ? "the store is read-only" : storeError_;
        if (!db_) {
            Connection reader = connectReadOnly(path_, busyMs);
            db_ = reader.db;
            if (db_) sqlite3_busy_timeout(db_, kPlayBusyTimeoutMs);
            else *why += "; the saved values cannot be read again either (" + reader.why + ")";
        }
        return locked ? c.code : SQLITE_READONLY;
    }
    sqlite3_close(db_);
    db_ = c.db;
    sqlite3_busy_timeout(db_, kPlayBusyTimeoutMs);
    writable_ = true;
    readerLocks_ = false;
    return SQLITE_OK;
}

int SqlitePrefs::apply(std::string* why) {
    auto failed = [&](int code) {
        *why = errorText(db_);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return code;
    };
    // All waiting changes in one transaction: the file holds either all of them or none.
    Result r = run(db_, "BEGIN IMMEDIATE");
    if (r.code != SQLITE_OK) return *why = r.why, r.code;
    if (pendingClear_) {
        r = run(db_, "DELETE FROM prefs");
        if (r.code != SQLITE_OK) return failed(r.code);
    }
    for (const auto& [key, value] : pending_) {
        sqlite3_stmt* st = nullptr;
        const char* sql = value ? "INSERT INTO prefs (key, kind, num, txt) VALUES (?1, ?2, ?3, ?4) "
                                  "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, num = excluded.num, "
                                  "txt = excluded.txt"
                                : "DELETE FROM prefs WHERE key = ?1";
        int rc = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (value) {
                sqlite3_bind_int(st, 2, static_cast<int>(value->index()));  // the order of Kind
                if (const auto* text = std::get_if<std::string>(&*value)) {
                    sqlite3_bind_null(st, 3);
                    sqlite3_bind_text(st, 4, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
                } else {
                    const int* i = std::get_if<int>(&*value);
                    sqlite3_bind_double(st, 3, i ? *i : static_cast<double>(std::get<float>(*value)));
                    sqlite3_bind_null(st, 4);
                }
            }
            rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db_);
        } else {
            rc = sqlite3_extended_errcode(db_);
        }
        if (rc != SQLITE_OK) {
            int code = failed(rc);
            sqlite3_finalize(st);
            return code;
        }
        sqlite3_finalize(st);
    }
    r = run(db_, "COMMIT");
    if (r.code != SQLITE_OK) return failed(r.code);
    return SQLITE_OK;
}

void SqlitePrefs::logOnce(int code, const std::string& line) const {
    if (logged_.insert(code & 0xff).second && options_.onError) options_.onError(line);
}

void SqlitePrefs::change(const std::string& key, std::optional<Value> value, const std::string& what) {
    pending_[key] = std::move(value);
    flush(what);
}

void SqlitePrefs::flush(const std::string& what) {
    if (!db_) return;  // kept in memory for the run; said so at open
    std::string why;
    // Within a frame: a store another program holds is not waited for beyond a few milliseconds;
    // the change waits in memory like a refused one and goes with the next change or the close.
    int code = reopenWritable(kPlayBusyTimeoutMs, &why);
    if (code == SQLITE_OK) code = apply(&why);
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) why = "locked by another program: " + why;
    if (code == SQLITE_OK) {
        if (!storeError_.empty() && options_.onInfo)
            options_.onInfo("preference store " + path_ + " takes changes again; the changes kept in memory are stored");
        pending_.clear();
        pendingClear_ = false;
        storeError_.clear();
        logged_.clear();
        return;
    }
    storeError_ = why;
    logOnce(code, "preference store " + path_ + ": cannot " + what + " (" + why +
                      "); kept in memory for this run and written when the store takes changes again");
}

template <class T>
T SqlitePrefs::readValue(const std::string& key, Kind kind, const T& def) const {
    if (auto it = pending_.find(key); it != pending_.end()) {
        if (!it->second) return def;
        const T* v = std::get_if<T>(&*it->second);
        return v ? *v : def;
    }
    if (pendingClear_ || !db_) return def;
    sqlite3_stmt* st = nullptr;
    T out = def;
    int rc = sqlite3_prepare_v2(db_, "SELECT kind, num, txt FROM prefs WHERE key = ?1", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW && sqlite3_column_int(st, 0) == static_cast<int>(kind)) {
            if constexpr (std::is_same_v<T, std::string>) {
                const unsigned char* t = sqlite3_column_text(st, 2);
                int n = sqlite3_column_bytes(st, 2);
                out = t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n)) : std::string();
            } else {
                out = static_cast<T>(sqlite3_column_double(st, 1));
            }
        }
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        logOnce(sqlite3_extended_errcode(db_), "preference store " + path_ + ": cannot read \"" + key + "\" (" +
                                                   sqlite3_errmsg(db_) + "); the default is used");
    }
    sqlite3_finalize(st);
    return out;
}

int SqlitePrefs::getInt(const std::string& key, int def) const { return readValue<int>(key, Kind::Int, def); }

float SqlitePrefs::getFloat(const std::string& key, float def) const {
    return readValue<float>(key, Kind::Float, def);
}

std::string SqlitePrefs::getString(const std::string& key, const std::string& def) const {
    return readValue<std::string>(key, Kind::Text, def);
}

void SqlitePrefs::setInt(const std::string& key, int value) { change(key, value, "write \"" + key + "\""); }

void SqlitePrefs::setFloat(const std::string& key, float value) { change(key, value, "write \"" + key + "\""); }

void SqlitePrefs::setString(const std::string& key, const std::string& value) {
    change(key, value, "write \"" + key + "\"");
}

bool SqlitePrefs::hasKey(const std::string& key) const {
    if (auto it = pending_.find(key); it != pending_.end()) return it->second.has_value();
    if (pendingClear_ || !db_) return false;
    sqlite3_stmt* st = nullptr;
    bool found = false;
    int rc = sqlite3_prepare_v2(db_, "SELECT 1 FROM prefs WHERE key = ?1", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        found = rc == SQLITE_ROW;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        logOnce(sqlite3_extended_errcode(db_), "preference store " + path_ + ": cannot read \"" + key + "\" (" +
                                                   sqlite3_errmsg(db_) + "); it reads as missing");
    }
    sqlite3_finalize(st);
    return found;
}

void SqlitePrefs::deleteKey(const std::string& key) { change(key, std::nullopt, "delete \"" + key + "\""); }

void SqlitePrefs::deleteAll() {
    pending_.clear();
    pendingClear_ = true;
    flush("delete every value");
}

}  // namespace backends
