// Sets up and upgrades the studio's tables at start: a numbered list of steps, the database's
// version in a table of its own, and every missing step applied in one writing transaction, so
// that two instances starting at once on one database take turns and the second finds it done.
#pragma once

#include <span>

#include "sql_connection.h"

namespace studio {

/// Brings the database to the last of `steps` (step i makes version i + 1) in one transaction;
/// answers the version it is at. A database at a version past the last step (a newer server
/// upgraded it) is refused with std::runtime_error, as is any failure, which changes nothing.
int upgradeSchema(SqlConnection& connection, std::span<const char* const> steps);

}  // namespace studio
