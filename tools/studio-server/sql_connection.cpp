// Picks the connection for a database address, and the text form of a value.
#include "sql_connection.h"

#include <stdexcept>

#include "postgres_connection.h"
#include "sqlite_connection.h"

namespace studio {

// The match is on the exact lower-case prefix, so a plain path and an address with another scheme
// both go to SQLite.
bool isPostgresAddress(std::string_view address) {
    return address.starts_with("postgresql://") || address.starts_with("postgres://");
}

std::unique_ptr<SqlConnection> openSqlConnection(const std::string& address, SqlAccess access) {
    if (isPostgresAddress(address)) return std::make_unique<PostgresConnection>(address, access);
    return std::make_unique<SqliteConnection>(address, access);
}

std::string sqlText(const SqlValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    if (const auto* real = std::get_if<double>(&value)) return std::to_string(*real);
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return {};
}

}  // namespace studio
