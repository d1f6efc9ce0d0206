// The studio database in a SQLite file: today's single-machine store.
#pragma once

#include <filesystem>

#include "sql_connection.h"

struct sqlite3;

namespace studio {

/// A connection to a SQLite file.
class SqliteConnection final : public SqlConnection {
public:
    /// Opens `file` (ReadWrite: creates it if needed); throws std::runtime_error.
    SqliteConnection(const std::filesystem::path& file, SqlAccess access);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    SqlRows run(std::string_view sql, const std::vector<SqlValue>& parameters) override;
    void runScript(std::string_view sql) override;
    void begin() override;
    void commit() override;
    void rollback() noexcept override;
    bool tableExists(std::string_view name) override;
    void followExplicitKeys(std::string_view, std::string_view) override {}  // SQLite takes max + 1 itself
    std::string lastError() const override { return lastError_; }
    std::string_view kind() const override { return "sqlite"; }

private:
    [[noreturn]] void fail(const std::string& error);

    sqlite3* db_ = nullptr;
    std::string lastError_;
};

}  // namespace studio
