// The stand-in studio server's store (a SQLite file or a PostgreSQL database): the settings and games tables, the demo rows, and
// the two read queries the endpoints answer from. Table names pass an allow-list; every value
// is bound as a parameter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "settings_validation.h"
#include "sql_connection.h"

namespace studio {

/// The answer to one endpoint query.
struct QueryResult {
    /// The three outcomes of a query.
    enum class Kind {
        Rows,      ///< `body` is a JSON array of the matching rows
        NotFound,  ///< no such table, or no matching row
        Failed,    ///< the database failed; `error` says how
    };
    Kind kind = Kind::NotFound;
    std::string body;
    std::string error;
};

/// One connection to the studio database.
class StudioDatabase {
public:
    /// How the connection may use the file.
    enum class Access { ReadWrite, ReadOnly };

    /// Opens `address` (a SQLite file's path or a `postgresql://` address; ReadWrite: creates
    /// the tables if needed); throws std::runtime_error.
    StudioDatabase(const std::string& address, Access access);
    /// Opens a SQLite file.
    StudioDatabase(const std::filesystem::path& file, Access access);
    ~StudioDatabase();
    StudioDatabase(const StudioDatabase&) = delete;
    StudioDatabase& operator=(const StudioDatabase&) = delete;

    /// Replaces the contents of both tables with the demo rows, in one transaction.
    void seedDemo();

    /// Every row of a served table as JSON objects, in row-number order; throws std::runtime_error.
    nlohmann::ordered_json rows(std::string_view table);
    /// The package identifiers of the games list, in row-number order.
    std::vector<std::string> packageNames();
    /// Applies validated `changes` to row `sno` of a served table and writes one audit row per
    /// field whose value changes, all in one transaction; returns the number of changed fields.
    /// Throws std::out_of_range when there is no such row, std::runtime_error when it fails.
    int applyChanges(std::string_view table, int sno, const std::vector<FieldChange>& changes, const std::string& who);
    /// Adds a game to the games list and a settings row for it (ads off, no promotion), with
    /// their audit rows, in one transaction. Throws std::invalid_argument when it exists.
    void addGame(const std::string& packageName, const std::string& appStoreId, const std::string& who);
    /// Writes one audit row in a transaction of its own.
    void recordAudit(const std::string& who, const std::string& game, const std::string& field,
                     const std::string& oldValue, const std::string& newValue);
    /// The latest `limit` audit rows, newest first.
    nlohmann::ordered_json audit(int limit);

    /// Rows of `table` whose packageName equals `packageName`.
    QueryResult rowsForPackage(std::string_view table, std::string_view packageName);
    /// Every row of `table`, in row-number order.
    QueryResult allRows(std::string_view table);

    /// The number of changes committed so far, by any instance; throws std::runtime_error.
    std::int64_t dataVersion();
    /// Called after each change this connection commits (this instance's caches drop their
    /// answers at once rather than at their next check).
    void setChangeListener(std::function<void()> listener) { changeListener_ = std::move(listener); }

    /// The server's own spelling of `requested` when it names a table the server serves and that
    /// exists in the file; none for anything else.
    std::optional<std::string_view> allowedTable(std::string_view requested);

private:
    QueryResult query(std::string_view table, std::optional<std::string_view> packageName);
    void execute(const char* sql);
    void commitChange();
    void insertAudit(const std::string& who, const std::string& game, const std::string& field,
                     const std::string& oldValue, const std::string& newValue);

    std::unique_ptr<SqlConnection> connection_;
    std::function<void()> changeListener_;
    std::mutex mutex_;
};

}  // namespace studio
