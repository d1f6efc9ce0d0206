// The preference store on SQLite: one file in the data folder, every write its own durable
// transaction, a file that is not a valid store moved aside for a fresh one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/memory_prefs.h"
#include "platform/prefs.h"

struct sqlite3;

namespace backends {

class SqlitePrefs final : public engine::Prefs {
public:
    using ErrorLog = std::function<void(const std::string&)>;

    /// Opens (or creates) the store at `path`. A file that is not a valid store is renamed to
    /// `<path>.corrupt-<seconds>` with a line to `onError`, and a fresh store is started. When even
    /// a fresh file cannot be made, the store keeps values in memory only and says so.
    static std::unique_ptr<SqlitePrefs> open(const std::string& path, ErrorLog onError);
    ~SqlitePrefs() override;

    int getInt(const std::string& key, int def) override;
    float getFloat(const std::string& key, float def) override;
    std::string getString(const std::string& key, const std::string& def) override;
    void setInt(const std::string& key, int value) override;
    void setFloat(const std::string& key, float value) override;
    void setString(const std::string& key, const std::string& value) override;
    bool hasKey(const std::string& key) override;
    void deleteKey(const std::string& key) override;
    void deleteAll() override;

    /// True when the store is backed by a file (false after a failure to make one).
    bool durable() const { return db_ != nullptr; }

private:
    SqlitePrefs(sqlite3* db, ErrorLog onError) : db_(db), onError_(std::move(onError)) {}
    enum class Kind { Int = 0, Float = 1, Text = 2 };
    void write(const std::string& key, Kind kind, const std::string& text, double number);
    bool read(const std::string& key, Kind kind, std::string* text, double* number);
    void exec(const char* sql);

    sqlite3* db_;
    ErrorLog onError_;
    engine::MemoryPrefs memory_;  // used only when no file could be made
};

}  // namespace backends
