// The studio database in PostgreSQL, through libpq: what lets several studio-server instances
// share one store.
#pragma once

#include <string>
#include <unordered_map>

#include "sql_connection.h"

struct pg_conn;

namespace studio {

/// A connection to a PostgreSQL database.
class PostgresConnection final : public SqlConnection {
public:
    /// Connects to `address` (a libpq connection URI); a ReadOnly connection refuses every write.
    /// Throws std::runtime_error.
    PostgresConnection(const std::string& address, SqlAccess access);
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    SqlRows run(std::string_view sql, const std::vector<SqlValue>& parameters) override;
    void runScript(std::string_view sql) override;
    void begin() override;
    void commit() override;
    void rollback() noexcept override;
    bool tableExists(std::string_view name) override;
    void followExplicitKeys(std::string_view table, std::string_view column) override;
    std::string lastError() const override { return lastError_; }
    std::string_view kind() const override { return "postgresql"; }

    /// The key of the advisory lock that every writing transaction of every instance takes, so
    /// that writers take turns as they do on one SQLite file.
    static constexpr long long kWriteLock = 0x57656967684c6f63;  // "WeighLoc"

private:
    void connect();
    void reconnectIfLost();
    const std::string& translated(std::string_view sql);
    [[noreturn]] void fail(const std::string& error);

    std::string address_;
    SqlAccess access_;
    pg_conn* conn_ = nullptr;
    bool inTransaction_ = false;
    std::unordered_map<std::string, std::string> translations_;
    std::string lastError_;
};

}  // namespace studio
