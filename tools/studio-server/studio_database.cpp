// The stand-in studio server's tables and queries, over a SqlConnection: one spelling of the SQL
// for SQLite and PostgreSQL.
#include "studio_database.h"

#include <array>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "demo_games.h"
#include "schema_upgrade.h"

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

// The schema's steps, in order: the database's version is the number of steps applied. A change
// to the tables is a new step at the end; a step once released is never edited.
// Step 2: the data version, moved on by every change, which tells each instance's caches that
// their answers are old.
constexpr const char* kDataVersion = R"sql(
CREATE TABLE IF NOT EXISTS data_version (version BIGINT NOT NULL);
INSERT INTO data_version (version) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM data_version);
)sql";

constexpr std::array<const char*, 2> kSchemaSteps{kSchema, kDataVersion};

nlohmann::ordered_json columnValue(const SqlValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
    if (const auto* real = std::get_if<double>(&value)) return *real;
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return nullptr;
}

// The rows of a statement as JSON objects keyed by column name, in column order.
nlohmann::ordered_json rowObjects(const SqlRows& result) {
    auto rows = nlohmann::ordered_json::array();
    for (const auto& values : result.rows) {
        nlohmann::ordered_json row = nlohmann::ordered_json::object();
        for (std::size_t column = 0; column < values.size(); ++column) row[result.columns[column]] = columnValue(values[column]);
        rows.push_back(std::move(row));
    }
    return rows;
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

SqlValue boundValue(const nlohmann::ordered_json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return asText(value);
}

}  // namespace

StudioDatabase::StudioDatabase(const std::string& address, Access access)
    : connection_(openSqlConnection(address, access == Access::ReadWrite ? SqlAccess::ReadWrite : SqlAccess::ReadOnly)) {
    if (access == Access::ReadWrite) upgradeSchema(*connection_, kSchemaSteps);
}

StudioDatabase::StudioDatabase(const std::filesystem::path& file, Access access) : StudioDatabase(file.string(), access) {}

StudioDatabase::~StudioDatabase() = default;

void StudioDatabase::execute(const char* sql) { connection_->runScript(sql); }

void StudioDatabase::commitChange() {
    connection_->run("UPDATE data_version SET version = version + 1");
    connection_->commit();
    if (changeListener_) changeListener_();
}

std::int64_t StudioDatabase::dataVersion() {
    std::lock_guard lock(mutex_);
    const auto rows = connection_->run("SELECT version FROM data_version").rows;
    if (rows.size() != 1) throw std::runtime_error("the data version is missing");
    return std::get<std::int64_t>(rows[0][0]);
}

void StudioDatabase::seedDemo() {
    std::lock_guard lock(mutex_);
    connection_->begin();
    try {
        execute("DELETE FROM basicsettings; DELETE FROM gamesdata;");
        const char* settings =
                    "INSERT INTO basicsettings (sno, adsVisibility, packageName, bigAd, smallAd, featureAd, "
                    "exitAd, moregamesAd, disableAdsVersions, delayInAds, adsNetworkPriority) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
        const char* games = "INSERT INTO gamesdata (sno, packageName, appStoreId) VALUES (?1, ?2, ?3)";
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
            const std::int64_t sno = static_cast<std::int64_t>(i) + 1;
            connection_->run(settings, {sno, std::int64_t{1}, std::string(game.packageName),
                                        std::string(big.packageName), std::string(small.packageName),
                                        std::string(big.packageName), std::string(small.packageName), moreGames,
                                        std::string("0.9.0"),
                                        std::int64_t{45},  // longer than a level, so every other end screen is refused
                                        std::int64_t{0}});
            connection_->run(games, {sno, std::string(game.packageName), std::string(game.appStoreId)});
        }
        connection_->followExplicitKeys("basicsettings", "sno");
        connection_->followExplicitKeys("gamesdata", "sno");
        commitChange();
    } catch (...) {
        connection_->rollback();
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
    connection_->run("INSERT INTO audit (who, game, field, old, new) VALUES (?1, ?2, ?3, ?4, ?5)",
                     {who, game, field, oldValue, newValue});
}

int StudioDatabase::applyChanges(std::string_view table, int sno, const std::vector<FieldChange>& changes,
                                 const std::string& who) {
    std::lock_guard lock(mutex_);
    if (table != "basicsettings" && table != "gamesdata") throw std::runtime_error("not an editable table");
    connection_->begin();
    try {
        // The name is one of the two constants checked above, quoted as an identifier.
        std::string quotedTable;
        quotedTable.append("\"").append(table).append("\"");
        const auto current = rowObjects(connection_->run("SELECT * FROM " + quotedTable + " WHERE sno = ?1", {std::int64_t{sno}}));
        if (current.empty()) throw std::out_of_range("no such row");
        const nlohmann::ordered_json& row = current.front();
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
            connection_->run(sql, {boundValue(change.value), std::int64_t{sno}});
            insertAudit(who, game, std::string(table) + "." + std::string(*column), oldValue, newValue);
            ++changed;
        }
        commitChange();
        return changed;
    } catch (...) {
        connection_->rollback();
        throw;
    }
}

void StudioDatabase::addGame(const std::string& packageName, const std::string& appStoreId, const std::string& who) {
    std::lock_guard lock(mutex_);
    connection_->begin();
    try {
        for (const char* sql : {"SELECT 1 FROM gamesdata WHERE packageName = ?1",
                                "SELECT 1 FROM basicsettings WHERE packageName = ?1"}) {
            if (!connection_->run(sql, {packageName}).rows.empty()) throw std::invalid_argument("the game is already listed");
        }
        connection_->run("INSERT INTO gamesdata (packageName, appStoreId) VALUES (?1, ?2)", {packageName, appStoreId});
        connection_->run("INSERT INTO basicsettings (packageName) VALUES (?1)", {packageName});
        insertAudit(who, packageName, "gamesdata", "", "added, App Store id \"" + appStoreId + "\"");
        insertAudit(who, packageName, "basicsettings", "", "added, ads off");
        commitChange();
    } catch (...) {
        connection_->rollback();
        throw;
    }
}

void StudioDatabase::recordAudit(const std::string& who, const std::string& game, const std::string& field,
                                 const std::string& oldValue, const std::string& newValue) {
    std::lock_guard lock(mutex_);
    connection_->begin();
    try {
        insertAudit(who, game, field, oldValue, newValue);
        commitChange();
    } catch (...) {
        connection_->rollback();
        throw;
    }
}

nlohmann::ordered_json StudioDatabase::audit(int limit) {
    std::lock_guard lock(mutex_);
    return rowObjects(connection_->run("SELECT id, at, who, game, field, old, new FROM audit ORDER BY id DESC LIMIT ?1",
                                       {std::int64_t{limit}}));
}

std::optional<std::string_view> StudioDatabase::allowedTable(std::string_view requested) {
    for (std::string_view served : kServedTables) {
        if (served != requested) continue;
        if (connection_->tableExists(served)) return served;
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
        std::vector<SqlValue> parameters;
        if (packageName) parameters.emplace_back(std::string(*packageName));
        const auto rows = rowObjects(connection_->run(sql, parameters));
        if (rows.empty()) return {};
        return {
            QueryResult::Kind::Rows, rows.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace), {}};
    } catch (const std::exception& error) {
        return {QueryResult::Kind::Failed, {}, error.what()};
    }
}

}  // namespace studio
