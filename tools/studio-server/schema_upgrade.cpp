// upgradeSchema: the version row read and written under the connection's write lock.
#include "schema_upgrade.h"

#include <stdexcept>
#include <string>

namespace studio {

// Moves the database from its recorded version to the number of steps, keeping the version read,
// the steps and the version write inside one transaction that any exception rolls back.
int upgradeSchema(SqlConnection& connection, std::span<const char* const> steps) {
    const int latest = static_cast<int>(steps.size());
    connection.begin();
    try {
        connection.runScript("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        const SqlRows found = connection.run("SELECT version FROM schema_version");
        const bool hasRow = !found.rows.empty();
        // A database without a version row counts as version 0, so every step runs on it.
        const int version = hasRow ? static_cast<int>(std::get<std::int64_t>(found.rows[0][0])) : 0;
        if (version > latest) {
            throw std::runtime_error("the database is at schema version " + std::to_string(version) +
                                     ", newer than this server's " + std::to_string(latest) + "; run a newer server");
        }
        // The version is also the index of the first step still to run: at version 2 with 4 steps,
        // steps[2] and steps[3] run; at version 4, none.
        for (int step = version; step < latest; ++step) connection.runScript(steps[static_cast<std::size_t>(step)]);
        if (!hasRow) {
            connection.run("INSERT INTO schema_version (version) VALUES (?1)", {std::int64_t{latest}});
        } else if (version != latest) {
            connection.run("UPDATE schema_version SET version = ?1", {std::int64_t{latest}});
        }
        connection.commit();
        return latest;
    } catch (...) {
        connection.rollback();
        throw;
    }
}

}  // namespace studio
