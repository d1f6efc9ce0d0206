// The preference store on SQLite: one file in the data folder, every change its own durable
// transaction, changes the file refuses kept in memory for the run and written again later.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "platform/prefs.h"

struct sqlite3;

namespace backends {

class SqlitePrefs final : public engine::Prefs {
public:
    using LogLine = std::function<void(const std::string&)>;
    using ErrorLog = LogLine;

    static constexpr int kDefaultBusyTimeoutMs = 5000;
    /// The longest a read or a change during play waits for another program's lock: a frame
    /// never stalls on the store (a change that finds it locked waits in memory).
    static constexpr int kPlayBusyTimeoutMs = 3;

    struct Options {
        LogLine onError;  ///< error lines (a store that cannot be used, a change that was not stored)
        LogLine onInfo;   ///< information lines (the store takes changes again)
        /// How long to wait for another program's lock on the file at open and at close, before
        /// giving up (during play the wait is kPlayBusyTimeoutMs).
        int busyTimeoutMs = kDefaultBusyTimeoutMs;
        /// Where nothing is stored yet and the folder takes new files, the file is not made by
        /// `open` but by `createDeferredFile` (or at the close): until then nothing is read and
        /// changes wait in memory, then go to the new file together.
        bool deferCreation = false;
    };

    /// The settings this store reads: "prefs.busyTimeoutMs".
    static nlohmann::json defaultSettings();

    /// Opens (or creates) the store at `path`. Only a file SQLite reports as damaged or not a
    /// database (or a database without this store's table) is renamed, with its journal files,
    /// to `<path>.corrupt-<seconds>` for a fresh store. A file that can only be read is read and
    /// changes are kept in memory; a file that stays locked or cannot be read is left untouched
    /// and the run plays from memory. Each case is one line to `onError`.
    static std::unique_ptr<SqlitePrefs> open(const std::string& path, Options options);
    static std::unique_ptr<SqlitePrefs> open(const std::string& path, ErrorLog onError) {
        Options o;
        o.onError = std::move(onError);
        return open(path, std::move(o));
    }
    ~SqlitePrefs() override;
    /// Makes the file of a store opened with `deferCreation` and writes the changes waiting for
    /// it, with the lines `open` would have written; nothing for any other store, or a second time.
    void createDeferredFile();
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    int getInt(const std::string& key, int def) const override;
    float getFloat(const std::string& key, float def) const override;
    std::string getString(const std::string& key, const std::string& def) const override;
    void setInt(const std::string& key, int value) override;
    void setFloat(const std::string& key, float value) override;
    void setString(const std::string& key, const std::string& value) override;
    bool hasKey(const std::string& key) const override;
    void deleteKey(const std::string& key) override;
    void deleteAll() override;
    std::string storeError() const override { return storeError_; }

    /// True when changes reach the file (false for a read-only store or one kept in memory).
    bool durable() const { return db_ != nullptr && writable_; }
    /// Changes made while the file refused them, waiting to be written.
    std::size_t pendingChanges() const { return pending_.size() + (pendingClear_ ? 1 : 0); }

private:
    using Value = std::variant<int, float, std::string>;
    enum class Kind { Int = 0, Float = 1, Text = 2 };  // the order of Value's alternatives

    SqlitePrefs(std::string path, Options options) : path_(std::move(path)), options_(std::move(options)) {}
    /// Opens or creates the file, with the failure policy `open` describes.
    void openFile();
    void change(const std::string& key, std::optional<Value> value, const std::string& what);
    void flush(const std::string& what);
    /// SQLITE_OK once the store takes changes, else the code and `why`.
    int reopenWritable(int busyMs, std::string* why);
    int apply(std::string* why);
    template <class T>
    T readValue(const std::string& key, Kind kind, const T& def) const;
    void logOnce(int code, const std::string& line) const;

    std::string path_;
    Options options_;
    sqlite3* db_ = nullptr;
    bool writable_ = false;
    bool reopen_ = true;  // a read-only store is tried again for writing (not after a failing disk)
    bool readerLocks_ = false;  // the read-only connection takes the file's locks (it reads a log)
    bool creationDeferred_ = false;  // the file is made by createDeferredFile
    // Changes the file has not taken yet (a null value is a deletion); read before the file.
    std::map<std::string, std::optional<Value>> pending_;
    bool pendingClear_ = false;  // every key was deleted before the pending changes
    std::string storeError_;
    mutable std::set<int> logged_;  // causes already logged since the store last worked
};

}  // namespace backends
