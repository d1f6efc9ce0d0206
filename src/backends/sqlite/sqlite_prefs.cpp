// SqlitePrefs: WAL journal, synchronous writes, values bound as parameters, and a quick check of
// the file at open so a damaged store is detected instead of read back.
#include "backends/sqlite/sqlite_prefs.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

namespace backends {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "num REAL, txt TEXT) WITHOUT ROWID";

// Opens and validates; returns null (and closes) when the file is not a usable store.
sqlite3* openChecked(const std::string& path, std::string* why) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        *why = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    auto run = [&](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    bool ok = run("PRAGMA journal_mode=WAL") && run("PRAGMA synchronous=FULL");
    if (ok) {
        sqlite3_stmt* st = nullptr;
        ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
             sqlite3_step(st) == SQLITE_ROW &&
             std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
        sqlite3_finalize(st);
    }
    ok = ok && run(kSchema);
    if (ok) {
        // A file that is a database but holds a different "prefs" table is not ours either.
        sqlite3_stmt* st = nullptr;
        ok = sqlite3_prepare_v2(db, "SELECT key, kind, num, txt FROM prefs LIMIT 0", -1, &st, nullptr) == SQLITE_OK;
        sqlite3_finalize(st);
    }
    if (!ok) {
        *why = sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

}  // namespace

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const std::string& path, ErrorLog onError) {
    std::string why;
    sqlite3* db = openChecked(path, &why);
    if (!db) {
        namespace fs = std::filesystem;
        auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
        std::string aside = path + ".corrupt-" + std::to_string(stamp);
        std::error_code ec;
        fs::rename(path, aside, ec);
        for (const char* suffix : {"-wal", "-shm"}) fs::remove(path + suffix, ec);
        if (onError) onError("preference store " + path + " is not valid (" + why + "); moved to " + aside + ", starting fresh");
        db = openChecked(path, &why);
        if (!db && onError) onError("cannot create preference store " + path + " (" + why + "); values will not be kept");
    }
    return std::unique_ptr<SqlitePrefs>(new SqlitePrefs(db, std::move(onError)));
}

SqlitePrefs::~SqlitePrefs() {
    if (db_) sqlite3_close(db_);
}

void SqlitePrefs::exec(const char* sql) {
    if (!db_) return;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK && onError_)
        onError_(std::string("preference store: ") + sqlite3_errmsg(db_));
}

void SqlitePrefs::write(const std::string& key, Kind kind, const std::string& text, double number) {
    if (!db_) return;
    // One statement in autocommit mode is one durable transaction.
    sqlite3_stmt* st = nullptr;
    const char* sql = "INSERT INTO prefs (key, kind, num, txt) VALUES (?1, ?2, ?3, ?4) "
                      "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, num = excluded.num, txt = excluded.txt";
    bool ok = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, static_cast<int>(kind));
        if (kind == Kind::Text) {
            sqlite3_bind_null(st, 3);
            sqlite3_bind_text(st, 4, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_double(st, 3, number);
            sqlite3_bind_null(st, 4);
        }
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    if (!ok && onError_) onError_("preference store: cannot write \"" + key + "\": " + sqlite3_errmsg(db_));
    sqlite3_finalize(st);
}

bool SqlitePrefs::read(const std::string& key, Kind kind, std::string* text, double* number) {
    if (!db_) return false;
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db_, "SELECT kind, num, txt FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == static_cast<int>(kind)) {
            found = true;
            if (kind == Kind::Text) {
                const unsigned char* t = sqlite3_column_text(st, 2);
                int n = sqlite3_column_bytes(st, 2);
                *text = t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n)) : std::string();
            } else {
                *number = sqlite3_column_double(st, 1);
            }
        }
    }
    sqlite3_finalize(st);
    return found;
}

int SqlitePrefs::getInt(const std::string& key, int def) {
    if (!db_) return memory_.getInt(key, def);
    double n = 0;
    return read(key, Kind::Int, nullptr, &n) ? static_cast<int>(n) : def;
}

float SqlitePrefs::getFloat(const std::string& key, float def) {
    if (!db_) return memory_.getFloat(key, def);
    double n = 0;
    return read(key, Kind::Float, nullptr, &n) ? static_cast<float>(n) : def;
}

std::string SqlitePrefs::getString(const std::string& key, const std::string& def) {
    if (!db_) return memory_.getString(key, def);
    std::string t;
    return read(key, Kind::Text, &t, nullptr) ? t : def;
}

void SqlitePrefs::setInt(const std::string& key, int value) {
    if (!db_) return memory_.setInt(key, value);
    write(key, Kind::Int, {}, value); }

void SqlitePrefs::setFloat(const std::string& key, float value) {
    if (!db_) return memory_.setFloat(key, value);
    write(key, Kind::Float, {}, value); }

void SqlitePrefs::setString(const std::string& key, const std::string& value) {
    if (!db_) return memory_.setString(key, value);
    write(key, Kind::Text, value, 0); }

bool SqlitePrefs::hasKey(const std::string& key) {
    if (!db_) return memory_.hasKey(key);
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        found = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    return found;
}

void SqlitePrefs::deleteKey(const std::string& key) {
    if (!db_) return memory_.deleteKey(key);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
}

void SqlitePrefs::deleteAll() {
    if (!db_) return memory_.deleteAll();
    exec("DELETE FROM prefs");
}

}  // namespace backends
