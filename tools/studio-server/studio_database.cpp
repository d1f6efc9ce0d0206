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
CREATE TABLE IF NOT EXISTS audit (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),
  who TEXT NOT NULL,
  game TEXT NOT NULL,
  field TEXT NOT NULL,
  old TEXT NOT NULL,
  new TEXT NOT NULL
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

// The columns the dashboard may change, per table (the settings row's are the fields its checks
// know); SQL names a column only through these.
constexpr std::array<std::string_view, 1> kGamesColumns{"appStoreId"};

std::optional<std::string_view> editableColumn(std::string_view table, std::string_view field) {
    const auto find = [field](const auto& columns) -> std::optional<std::string_view> {
        for (std::string_view column : columns) {
            if (column == field) return column;
        }
        return std::nullopt;
    };
    if (table == "basicsettings") return find(editableSettingsFields());
    if (table == "gamesdata") return find(kGamesColumns);
    return std::nullopt;
}

std::string asText(const nlohmann::ordered_json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

void bindValue(sqlite3* db, sqlite3_stmt* statement, int index, const nlohmann::ordered_json& value) {
    if (value.is_number_integer()) {
        sqlite3_bind_int64(statement, index, value.get<std::int64_t>());
    } else {
        bindText(db, statement, index, asText(value));
    }
}

void step(sqlite3* db, sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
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
            // About three levels of play between counted interstitials, as a studio would set it: a
            // short session is not an ad after every level end.
            sqlite3_bind_int(settings.get(), 10, 100);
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

nlohmann::ordered_json StudioDatabase::rows(std::string_view table) {
    const QueryResult result = query(table, std::nullopt);
    if (result.kind == QueryResult::Kind::Failed) throw std::runtime_error(result.error);
    if (result.kind == QueryResult::Kind::NotFound) return nlohmann::ordered_json::array();
    return nlohmann::ordered_json::parse(result.body);
}

std::vector<std::string> StudioDatabase::packageNames() {
    std::vector<std::string> names;
    for (const auto& row : rows("gamesdata")) names.push_back(row.value("packageName", ""));
    return names;
}

void StudioDatabase::insertAudit(const std::string& who, const std::string& game, const std::string& field,
                                 const std::string& oldValue, const std::string& newValue) {
    auto statement = prepare(db_, "INSERT INTO audit (who, game, field, old, new) VALUES (?1, ?2, ?3, ?4, ?5)");
    bindText(db_, statement.get(), 1, who);
    bindText(db_, statement.get(), 2, game);
    bindText(db_, statement.get(), 3, field);
    bindText(db_, statement.get(), 4, oldValue);
    bindText(db_, statement.get(), 5, newValue);
    step(db_, statement.get());
}

int StudioDatabase::applyChanges(std::string_view table, int sno, const std::vector<FieldChange>& changes,
                                 const std::string& who) {
    std::lock_guard lock(mutex_);
    if (table != "basicsettings" && table != "gamesdata") throw std::runtime_error("not an editable table");
    execute("BEGIN IMMEDIATE");
    try {
        // The name is one of the two constants checked above, quoted as an identifier.
        std::string quotedTable;
        quotedTable.append("\"").append(table).append("\"");
        auto current = prepare(db_, "SELECT * FROM " + quotedTable + " WHERE sno = ?1");
        sqlite3_bind_int(current.get(), 1, sno);
        if (sqlite3_step(current.get()) != SQLITE_ROW) throw std::out_of_range("no such row");
        nlohmann::ordered_json row = nlohmann::ordered_json::object();
        for (int column = 0; column < sqlite3_column_count(current.get()); ++column) {
            row[sqlite3_column_name(current.get(), column)] = columnValue(current.get(), column);
        }
        current.reset();
        const std::string game = row.value("packageName", "");
        int changed = 0;
        for (const FieldChange& change : changes) {
            const auto column = editableColumn(table, change.field);
            if (!column) throw std::runtime_error("not an editable field: " + change.field);
            const std::string oldValue = row.contains(std::string(*column)) ? asText(row[std::string(*column)]) : "";
            const std::string newValue = asText(change.value);
            if (oldValue == newValue) continue;
            std::string sql = "UPDATE " + quotedTable;
            sql.append(" SET \"").append(*column).append("\" = ?1 WHERE sno = ?2");
            auto update = prepare(db_, sql);
            bindValue(db_, update.get(), 1, change.value);
            sqlite3_bind_int(update.get(), 2, sno);
            step(db_, update.get());
            insertAudit(who, game, std::string(table) + "." + std::string(*column), oldValue, newValue);
            ++changed;
        }
        execute("COMMIT");
        return changed;
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void StudioDatabase::addGame(const std::string& packageName, const std::string& appStoreId, const std::string& who) {
    std::lock_guard lock(mutex_);
    execute("BEGIN IMMEDIATE");
    try {
        for (const char* sql : {"SELECT 1 FROM gamesdata WHERE packageName = ?1",
                                "SELECT 1 FROM basicsettings WHERE packageName = ?1"}) {
            auto exists = prepare(db_, sql);
            bindText(db_, exists.get(), 1, packageName);
            if (sqlite3_step(exists.get()) == SQLITE_ROW) throw std::invalid_argument("the game is already listed");
        }
        auto game = prepare(db_, "INSERT INTO gamesdata (packageName, appStoreId) VALUES (?1, ?2)");
        bindText(db_, game.get(), 1, packageName);
        bindText(db_, game.get(), 2, appStoreId);
        step(db_, game.get());
        auto settings = prepare(db_, "INSERT INTO basicsettings (packageName) VALUES (?1)");
        bindText(db_, settings.get(), 1, packageName);
        step(db_, settings.get());
        insertAudit(who, packageName, "gamesdata", "", "added, App Store id \"" + appStoreId + "\"");
        insertAudit(who, packageName, "basicsettings", "", "added, ads off");
        execute("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void StudioDatabase::recordAudit(const std::string& who, const std::string& game, const std::string& field,
                                 const std::string& oldValue, const std::string& newValue) {
    std::lock_guard lock(mutex_);
    execute("BEGIN IMMEDIATE");
    try {
        insertAudit(who, game, field, oldValue, newValue);
        execute("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

nlohmann::ordered_json StudioDatabase::audit(int limit) {
    std::lock_guard lock(mutex_);
    auto statement = prepare(db_, "SELECT id, at, who, game, field, old, new FROM audit ORDER BY id DESC LIMIT ?1");
    sqlite3_bind_int(statement.get(), 1, limit);
    auto rows = nlohmann::ordered_json::array();
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement.get())) == SQLITE_ROW) {
        nlohmann::ordered_json row = nlohmann::ordered_json::object();
        for (int column = 0; column < sqlite3_column_count(statement.get()); ++column) {
            row[sqlite3_column_name(statement.get(), column)] = columnValue(statement.get(), column);
        }
        rows.push_back(std::move(row));
    }
    if (result != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    return rows;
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
