// SqliteConnection: prepared statements over one sqlite3 handle.
#include "sqlite_connection.h"

#include <sqlite3.h>

#include <stdexcept>

namespace studio {

namespace {

// Finalizes on every way out of run, including the throw from fail; a statement left open would
// keep sqlite3_close from closing the handle.
struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Valid only while the statement stands on a row. Text and blobs share the default case and are
// copied, because SQLite's pointer dies at the next step.
SqlValue columnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, column);
        case SQLITE_NULL:
            return nullptr;
        default: {
            // The text is asked for before its length, since the conversion to text can change the
            // byte count.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        }
    }
}

}  // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file, SqlAccess access) {
    const int flags = access == SqlAccess::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    // On failure SQLite usually still hands back a handle that holds the message, so the text is
    // copied before the close. The destructor does not run when a constructor throws, hence the
    // close here.
    if (sqlite3_open_v2(file.c_str(), &db_, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        const std::string error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open " + file.string() + ": " + error);
    }
    // Waits up to two seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);
}

SqliteConnection::~SqliteConnection() { sqlite3_close(db_); }

// Keeps the text for lastError before throwing; a later success does not clear it.
void SqliteConnection::fail(const std::string& error) {
    lastError_ = error;
    throw std::runtime_error(error);
}

// Reads all rows into memory before returning, so no statement stays open between calls. Only the
// first statement in the text is compiled; several go through runScript.
SqlRows SqliteConnection::run(std::string_view sql, const std::vector<SqlValue>& parameters) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        fail(sqlite3_errmsg(db_));
    }
    Statement statement(raw);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const SqlValue& value = parameters[i];
        int bound = SQLITE_OK;
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
            bound = sqlite3_bind_int64(raw, index, *number);
        } else if (const auto* real = std::get_if<double>(&value)) {
            bound = sqlite3_bind_double(raw, index, *real);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
            bound = sqlite3_bind_text(raw, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        } else {
            bound = sqlite3_bind_null(raw, index);
        }
        if (bound != SQLITE_OK) fail(sqlite3_errmsg(db_));
    }
    SqlRows result;
    const int columns = sqlite3_column_count(raw);
    for (int column = 0; column < columns; ++column) result.columns.emplace_back(sqlite3_column_name(raw, column));
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        auto& row = result.rows.emplace_back();
        row.reserve(static_cast<std::size_t>(columns));
        for (int column = 0; column < columns; ++column) row.push_back(columnValue(raw, column));
    }
    // The loop also ends on errors such as a broken constraint or a lock, so anything but
    // SQLITE_DONE is a failure.
    if (step != SQLITE_DONE) fail(sqlite3_errmsg(db_));
    return result;
}

void SqliteConnection::runScript(std::string_view sql) {
    // sqlite3_exec needs a terminated string, which a string_view does not promise.
    const std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string error = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        fail(error);
    }
}

// IMMEDIATE takes the write lock at once, so a transaction that reads before it writes cannot be
// overtaken by another writer between the two.
void SqliteConnection::begin() { runScript("BEGIN IMMEDIATE"); }
void SqliteConnection::commit() { runScript("COMMIT"); }
// Bypasses runScript, whose throw would end the program in a noexcept method. With no transaction
// open SQLite answers an error, which is ignored.
void SqliteConnection::rollback() noexcept { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

bool SqliteConnection::tableExists(std::string_view name) {
    return !run("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", {std::string(name)}).rows.empty();
}

}  // namespace studio
