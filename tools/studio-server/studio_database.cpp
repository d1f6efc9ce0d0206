// SQLite access of the stand-in studio server.
#include "studio_database.h"

#include <sqlite3.h>

#include <array>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "demo_games.h"

namespace studio {

namespace {

// The tables the endpoints may read. A requested name is only ever compared with these; the
// SQL text is built from these constants, never from the request.
constexpr std::array<std::string_view, 2> kServedTables{"basicsettings", "gamesdata"};

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS basicsettings (
  sno INTEGER PRIMARY KEY,
  adsVisibility INTEGER NOT NULL DEFAULT 0,
  packageName TEXT NOT NULL,
  bigAd TEXT NOT NULL DEFAULT '',
  smallAd TEXT NOT NULL DEFAULT '',
  featureAd TEXT NOT NULL DEFAULT '',
  exitAd TEXT NOT NULL DEFAULT '',
  moregamesAd TEXT NOT NULL DEFAULT '',
  disableAdsVersions TEXT NOT NULL DEFAULT '',
  delayInAds INTEGER NOT NULL DEFAULT 0,
  adsNetworkPriority INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS gamesdata (
  sno INTEGER PRIMARY KEY,
  packageName TEXT NOT NULL,
  appStoreId TEXT NOT NULL DEFAULT ''
);
)sql";

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    return Statement(statement);
}

void bindText(sqlite3* db, sqlite3_stmt* statement, int index, std::string_view text) {
    if (sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
}

nlohmann::ordered_json columnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(statement, column);
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, column);
        case SQLITE_NULL:
            return nullptr;
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        }
    }
}

}  // namespace

StudioDatabase::StudioDatabase(const std::filesystem::path& file, Access access) {
    const int flags = access == Access::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(file.c_str(), &db_, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        const std::string error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open " + file.string() + ": " + error);
    }
    sqlite3_busy_timeout(db_, 2000);
    try {
        if (access == Access::ReadWrite) execute(kSchema);
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

StudioDatabase::~StudioDatabase() { sqlite3_close(db_); }

void StudioDatabase::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string error = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw std::runtime_error(error);
    }
}

void StudioDatabase::seedDemo() {
    std::lock_guard lock(mutex_);
    execute("BEGIN IMMEDIATE");
    try {
        execute("DELETE FROM basicsettings; DELETE FROM gamesdata;");
        auto settings =
            prepare(db_,
                    "INSERT INTO basicsettings (sno, adsVisibility, packageName, bigAd, smallAd, featureAd, "
                    "exitAd, moregamesAd, disableAdsVersions, delayInAds, adsNetworkPriority) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        auto games = prepare(db_, "INSERT INTO gamesdata (sno, packageName, appStoreId) VALUES (?1, ?2, ?3)");
        for (std::size_t i = 0; i < kDemoGames.size(); ++i) {
            const DemoGame& game = kDemoGames[i];
            // Each game promotes the next two of the studio and lists all the others.
            const DemoGame& big = kDemoGames[(i + 1) % kDemoGames.size()];
            const DemoGame& small = kDemoGames[(i + 2) % kDemoGames.size()];
            std::string moreGames;
            for (const DemoGame& other : kDemoGames) {
                if (other.packageName == game.packageName) continue;
                if (!moreGames.empty()) moreGames += '|';
                moreGames += other.packageName;
            }
            const int sno = static_cast<int>(i) + 1;
            sqlite3_reset(settings.get());
            sqlite3_bind_int(settings.get(), 1, sno);
            sqlite3_bind_int(settings.get(), 2, 1);
            bindText(db_, settings.get(), 3, game.packageName);
            bindText(db_, settings.get(), 4, big.packageName);
            bindText(db_, settings.get(), 5, small.packageName);
            bindText(db_, settings.get(), 6, big.packageName);
            bindText(db_, settings.get(), 7, small.packageName);
            bindText(db_, settings.get(), 8, moreGames);
            bindText(db_, settings.get(), 9, "0.9.0");
            sqlite3_bind_int(settings.get(), 10, 45);  // longer than a level, so every other end screen is refused
            sqlite3_bind_int(settings.get(), 11, 0);
            if (sqlite3_step(settings.get()) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));

            sqlite3_reset(games.get());
            sqlite3_bind_int(games.get(), 1, sno);
            bindText(db_, games.get(), 2, game.packageName);
            bindText(db_, games.get(), 3, game.appStoreId);
            if (sqlite3_step(games.get()) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
        }
        execute("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::optional<std::string_view> StudioDatabase::allowedTable(std::string_view requested) {
    for (std::string_view served : kServedTables) {
        if (served != requested) continue;
        auto statement = prepare(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
        bindText(db_, statement.get(), 1, served);
        const int step = sqlite3_step(statement.get());
        if (step == SQLITE_ROW) return served;
        if (step != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
        return std::nullopt;
    }
    return std::nullopt;
}

QueryResult StudioDatabase::rowsForPackage(std::string_view table, std::string_view packageName) {
    return query(table, packageName);
}

QueryResult StudioDatabase::allRows(std::string_view table) { return query(table, std::nullopt); }

QueryResult StudioDatabase::query(std::string_view table, std::optional<std::string_view> packageName) {
    std::lock_guard lock(mutex_);
    try {
        const std::optional<std::string_view> served = allowedTable(table);
        if (!served) return {};
        std::string sql = "SELECT * FROM \"" + std::string(*served) + "\"";
        if (packageName) sql += " WHERE packageName = ?1";
        sql += " ORDER BY sno";
        auto statement = prepare(db_, sql);
        if (packageName) bindText(db_, statement.get(), 1, *packageName);
        auto rows = nlohmann::ordered_json::array();
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
            nlohmann::ordered_json row = nlohmann::ordered_json::object();
            for (int column = 0; column < sqlite3_column_count(statement.get()); ++column) {
                row[sqlite3_column_name(statement.get(), column)] = columnValue(statement.get(), column);
            }
            rows.push_back(std::move(row));
        }
        if (step != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
        if (rows.empty()) return {};
        return {
            QueryResult::Kind::Rows, rows.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace), {}};
    } catch (const std::exception& error) {
        return {QueryResult::Kind::Failed, {}, error.what()};
    }
}

}  // namespace studio
