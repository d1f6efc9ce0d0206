// The stand-in studio server's SQLite store: the settings and games tables, the demo rows, and
// the two read queries the endpoints answer from. Table names pass an allow-list; every value
// is bound as a parameter.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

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

/// One connection to the studio database file.
class StudioDatabase {
public:
    /// How the connection may use the file.
    enum class Access { ReadWrite, ReadOnly };

    /// Opens (ReadWrite: creates if needed, with the schema) the file; throws std::runtime_error.
    StudioDatabase(const std::filesystem::path& file, Access access);
    ~StudioDatabase();
    StudioDatabase(const StudioDatabase&) = delete;
    StudioDatabase& operator=(const StudioDatabase&) = delete;

    /// Replaces the contents of both tables with the demo rows, in one transaction.
    void seedDemo();

    /// Rows of `table` whose packageName equals `packageName`.
    QueryResult rowsForPackage(std::string_view table, std::string_view packageName);
    /// Every row of `table`, in row-number order.
    QueryResult allRows(std::string_view table);

    /// The server's own spelling of `requested` when it names a table the server serves and that
    /// exists in the file; none for anything else.
    std::optional<std::string_view> allowedTable(std::string_view requested);

private:
    QueryResult query(std::string_view table, std::optional<std::string_view> packageName);
    void execute(const char* sql);

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

}  // namespace studio
