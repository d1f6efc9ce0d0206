// PostgresConnection: text-format statements over one libpq connection, values typed back by
// their column types, and a reconnect between transactions when the server went away.
#include "postgres_connection.h"

#include <libpq-fe.h>

#include <charconv>
#include <memory>
#include <stdexcept>

#include "postgres_dialect.h"

namespace studio {

namespace {

// Statements given to run and runScript arrive in SQLite's spelling, go through postgresSql and
// are sent to libpq as text; run hands the answer back as SqlRows. Both methods call
// reconnectIfLost first, and there the inTransaction_ flag set by begin decides whether a lost
// connection may be replaced. Failures pass through fail, which records lastError_ before it
// throws. A transaction opens with begin, which also takes the shared write lock, and must end
// with commit or rollback.
struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Type ids from PostgreSQL's catalogue (pg_type.oid), fixed since its first releases.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

SqlValue cellValue(const PGresult* result, int row, int column) {
    // libpq returns an empty string for a NULL cell too, so only this test tells NULL from empty
    // text.
    if (PQgetisnull(result, row, column)) return nullptr;
    const char* text = PQgetvalue(result, row, column);
    const std::string_view value(text, static_cast<std::size_t>(PQgetlength(result, row, column)));
    switch (PQftype(result, column)) {
        case kInt2:
        case kInt4:
        case kInt8: {
            std::int64_t number = 0;
            std::from_chars(value.data(), value.data() + value.size(), number);
            return number;
        }
        case kBool:
            // PostgreSQL writes booleans as "t" and "f"; they become 1 and 0, as SQLite has them.
            return std::int64_t{value == "t" ? 1 : 0};
        case kFloat4:
        case kFloat8:
        case kNumeric:
            // NUMERIC also becomes a double, so digits beyond a double's precision are rounded.
            // SUM over a bigint column is NUMERIC in PostgreSQL and therefore arrives here, not as
            // an integer.
            return std::stod(std::string(value));
        default:
            return std::string(value);
    }
}

std::string trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

PostgresConnection::PostgresConnection(const std::string& address, SqlAccess access)
    : address_(address), access_(access) {
    connect();
}

PostgresConnection::~PostgresConnection() { PQfinish(conn_); }

void PostgresConnection::connect() {
    // PQfinish accepts null, so the same path serves the first connection and a later replacement.
    PQfinish(conn_);
    conn_ = PQconnectdb(address_.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it.
        const std::string error = trimmed(PQerrorMessage(conn_));
        PQfinish(conn_);
        conn_ = nullptr;
        fail("cannot connect to PostgreSQL: " + error);
    }
    // CREATE TABLE IF NOT EXISTS and the like tell of what they skipped; that is no news here.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    std::string setup = "SET client_min_messages = warning; SET TIME ZONE 'UTC'";
    if (access_ == SqlAccess::ReadOnly) setup += "; SET default_transaction_read_only = on";
    Result result(PQexec(conn_, setup.c_str()));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) fail(trimmed(PQresultErrorMessage(result.get())));
}

// A connection lost between transactions (the server restarted, a proxy closed it) is opened
// again; one lost inside a transaction fails that transaction, whose caller rolls back.
void PostgresConnection::reconnectIfLost() {
    // PQstatus sends nothing and only reports what libpq last saw. A connection that dropped
    // unnoticed passes this test, the next statement fails, and the call after that reconnects.
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) return;
    // A new connection would have neither the open transaction nor its advisory lock, so the
    // remaining statements would run outside both.
    if (inTransaction_) fail("the connection to PostgreSQL was lost in a transaction");
    if (conn_) {
        PQreset(conn_);
        if (PQstatus(conn_) == CONNECTION_OK) return;
    }
    connect();
}

void PostgresConnection::fail(const std::string& error) {
    lastError_ = error;
    throw std::runtime_error(error);
}

// The returned reference stays valid while the map grows: unordered_map does not move its elements
// on a rehash, and no entry is erased.
const std::string& PostgresConnection::translated(std::string_view sql) {
    const std::string key(sql);
    const auto found = translations_.find(key);
    if (found != translations_.end()) return found->second;
    // The statements are the program's own constants and a few built from them: a small set.
    return translations_.emplace(key, postgresSql(sql)).first->second;
}

SqlRows PostgresConnection::run(std::string_view sql, const std::vector<SqlValue>& parameters) {
    reconnectIfLost();
    const std::string& text = translated(sql);
    std::vector<std::string> texts;
    // This reserve is needed for correctness: values points into these strings, and a reallocation
    // would leave those pointers dangling.
    texts.reserve(parameters.size());
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const SqlValue& parameter : parameters) {
        texts.push_back(sqlText(parameter));
        // A null pointer is how libpq takes SQL NULL. An entry is still added to texts, but its
        // text is not sent.
        values.push_back(std::holds_alternative<std::nullptr_t>(parameter) ? nullptr : texts.back().c_str());
    }
    // The null type list lets the server infer each parameter's type, and the final 0 asks for
    // results as text, which cellValue parses.
    Result result(PQexecParams(conn_, text.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        // The result can be null, for instance when the statement could not be sent; the reason is
        // then found on the connection.
        fail(trimmed(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(conn_)));
    }
    SqlRows rows;
    const int columns = PQnfields(result.get());
    for (int column = 0; column < columns; ++column) rows.columns.emplace_back(PQfname(result.get(), column));
    const int count = PQntuples(result.get());
    rows.rows.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        auto& values = rows.rows.emplace_back();
        values.reserve(static_cast<std::size_t>(columns));
        for (int column = 0; column < columns; ++column) values.push_back(cellValue(result.get(), row, column));
    }
    return rows;
}

// PQexec accepts several statements separated by semicolons, which PQexecParams does not, but it
// takes no parameters. The translation is made afresh each time and not kept in translations_.
void PostgresConnection::runScript(std::string_view sql) {
    reconnectIfLost();
    const std::string text = postgresSql(sql);
    Result result(PQexec(conn_, text.c_str()));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        fail(trimmed(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(conn_)));
    }
}

void PostgresConnection::begin() {
    runScript("BEGIN");
    // Set before the lock is requested: if the connection is lost there, run throws instead of
    // reconnecting and taking the lock outside the transaction.
    inTransaction_ = true;
    try {
        // Waits until the current holder's transaction ends. The server releases a lock of this
        // kind at COMMIT or ROLLBACK, so there is no unlock call.
        run("SELECT pg_advisory_xact_lock(?1)", {std::int64_t{kWriteLock}});
    } catch (...) {
        rollback();
        throw;
    }
}

void PostgresConnection::commit() {
    // If this throws, inTransaction_ stays true, and the caller must still call rollback to clear
    // it.
    runScript("COMMIT");
    inTransaction_ = false;
}

void PostgresConnection::rollback() noexcept {
    // Cleared even when ROLLBACK cannot be sent, so the next statement may reconnect; the server
    // itself undoes the transaction of a lost connection. PQexec is called directly because
    // runScript can throw, which noexcept would turn into termination.
    inTransaction_ = false;
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) PQclear(PQexec(conn_, "ROLLBACK"));
}

bool PostgresConnection::tableExists(std::string_view name) {
    return !run("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = ?1",
                {std::string(name)})
                .rows.empty();
}

void PostgresConnection::followExplicitKeys(std::string_view table, std::string_view column) {
    // Both names are the program's constants; quoted as identifiers all the same.
    const std::string quotedTable = "\"" + std::string(table) + "\"";
    const std::string quotedColumn = "\"" + std::string(column) + "\"";
    // With false as its last argument, setval makes the given value the very next key: a largest
    // key of 7 gives 8, and an empty table gives 1. pg_get_serial_sequence parses its table
    // argument as an identifier but takes the column literally, so only the table is passed in
    // quotes.
    run("SELECT setval(pg_get_serial_sequence(?1, ?2), COALESCE(MAX(" + quotedColumn + "), 0) + 1, false) FROM " +
            quotedTable,
        {quotedTable, std::string(column)});
}

}  // namespace studio
