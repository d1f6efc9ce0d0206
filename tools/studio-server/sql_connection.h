// One connection to the studio's database, whatever keeps it: statements with parameters, their
// rows, transactions and the last error. The studio's SQL is written once, in SQLite's spelling
// with `?` placeholders; a connection to another database translates it in one place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace studio {

/// A value bound to a statement or read from a row.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

/// The rows a statement answered, with its column names in order.
struct SqlRows {
    std::vector<std::string> columns;
    std::vector<std::vector<SqlValue>> rows;
};

/// How a connection may use the database.
enum class SqlAccess { ReadWrite, ReadOnly };

/// One connection. Not safe for two threads at once: its owner holds a lock around each use.
/// Every failure throws std::runtime_error with the database's own text.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    /// Runs one statement with `parameters` bound to its placeholders in order (`?`, or `?N`
    /// numbered from 1); answers its rows (none for a statement that returns none).
    virtual SqlRows run(std::string_view sql, const std::vector<SqlValue>& parameters = {}) = 0;
    /// Runs several statements separated by semicolons, with no parameters.
    virtual void runScript(std::string_view sql) = 0;

    /// Starts a transaction that writes: it holds the database's write lock from its first
    /// statement, so two writers (of this process or another) never interleave.
    virtual void begin() = 0;
    virtual void commit() = 0;
    /// Ends the open transaction, if any, without its changes; never throws.
    virtual void rollback() noexcept = 0;

    /// Whether a table of this name exists.
    virtual bool tableExists(std::string_view name) = 0;
    /// After rows were inserted with explicit values in `table`'s integer key `column`, makes the
    /// next row inserted without one take the value after the largest.
    virtual void followExplicitKeys(std::string_view table, std::string_view column) = 0;

    /// The text of the last failure, empty when there was none.
    virtual std::string lastError() const = 0;
    /// "sqlite" or "postgresql", for the log.
    virtual std::string_view kind() const = 0;
};

/// Opens `address`: a `postgresql://` or `postgres://` address through libpq, anything else as
/// the path of a SQLite file (ReadWrite creates it). Throws std::runtime_error.
std::unique_ptr<SqlConnection> openSqlConnection(const std::string& address, SqlAccess access);

/// Whether `address` names a PostgreSQL database rather than a SQLite file.
bool isPostgresAddress(std::string_view address);

/// The value as the text a reply or an audit row shows it.
std::string sqlText(const SqlValue& value);

}  // namespace studio
