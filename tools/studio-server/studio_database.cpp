// SQLite access of the stand-in studio server.
#include "studio_database.h"

#include <sqlite3.h>

#include <array>
#include <ctime>
#include <memory>
#include <set>
#include <type_traits>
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

// Schema upgrades, each taking a file from the version before it to its own; the version a file
// has is kept in schemaVersion (a file without that table is at version 1: the three tables above).
constexpr const char* kUpgradeTo2 = R"sql(
CREATE TABLE history (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  at TEXT NOT NULL,
  who TEXT NOT NULL,
  game TEXT NOT NULL,
  field TEXT NOT NULL,
  old TEXT NOT NULL,
  new TEXT NOT NULL,
  restoredFrom INTEGER
);
CREATE INDEX historyByGame ON history (game, field);
CREATE TABLE pictureFiles (
  hash TEXT PRIMARY KEY,
  bytes INTEGER NOT NULL,
  width INTEGER NOT NULL,
  height INTEGER NOT NULL
);
CREATE TABLE archive (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  at TEXT NOT NULL,
  who TEXT NOT NULL,
  game TEXT NOT NULL,
  settingsRow TEXT NOT NULL,
  gamesRow TEXT NOT NULL,
  pictures TEXT NOT NULL
);
)sql";

// The settings columns in the table's order, for putting an archived row back.
constexpr std::array<std::string_view, 11> kSettingsColumns{
    "sno",       "adsVisibility", "packageName",        "bigAd",      "smallAd",           "featureAd",
    "exitAd",    "moregamesAd",   "disableAdsVersions", "delayInAds", "adsNetworkPriority"};
constexpr std::array<std::string_view, 3> kGamesListColumns{"sno", "packageName", "appStoreId"};

// The settings fields that name another game, so a game they name cannot be removed.
constexpr std::array<std::string_view, 4> kPromotingFields{"bigAd", "smallAd", "featureAd", "exitAd"};

std::string nowText() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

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
        if (access == Access::ReadWrite) {
            execute(kSchema);
            upgrade();
        }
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

template <typename Work>
auto StudioDatabase::inTransaction(Work work) {
    execute("BEGIN IMMEDIATE");
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            execute("COMMIT");
        } else {
            auto result = work();
            execute("COMMIT");
            return result;
        }
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void StudioDatabase::upgrade() {
    std::lock_guard lock(mutex_);
    inTransaction([&] {
        execute("CREATE TABLE IF NOT EXISTS schemaVersion (version INTEGER NOT NULL)");
        auto read = prepare(db_, "SELECT MAX(version) FROM schemaVersion");
        int version = 1;
        if (sqlite3_step(read.get()) == SQLITE_ROW && sqlite3_column_type(read.get(), 0) != SQLITE_NULL) {
            version = sqlite3_column_int(read.get(), 0);
        }
        read.reset();
        if (version > kSchemaVersion) {
            throw std::runtime_error("the database has schema version " + std::to_string(version) +
                                     ", newer than this studio-server's " + std::to_string(kSchemaVersion) +
                                     "; use a newer studio-server");
        }
        if (version == kSchemaVersion) return;
        if (version < 2) execute(kUpgradeTo2);
        execute("DELETE FROM schemaVersion");
        auto write = prepare(db_, "INSERT INTO schemaVersion (version) VALUES (?1)");
        sqlite3_bind_int(write.get(), 1, kSchemaVersion);
        step(db_, write.get());
    });
}

void StudioDatabase::seedDemo() {
    std::lock_guard lock(mutex_);
    execute("BEGIN IMMEDIATE");
    try {
        // The history and archive describe the rows being replaced, so they go with them.
        execute("DELETE FROM basicsettings; DELETE FROM gamesdata; DELETE FROM history; DELETE FROM archive;");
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
    // The time is written here rather than by the column's SQLite-only default.
    auto statement =
        prepare(db_, "INSERT INTO audit (at, who, game, field, old, new) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    bindText(db_, statement.get(), 1, nowText());
    bindText(db_, statement.get(), 2, who);
    bindText(db_, statement.get(), 3, game);
    bindText(db_, statement.get(), 4, field);
    bindText(db_, statement.get(), 5, oldValue);
    bindText(db_, statement.get(), 6, newValue);
    step(db_, statement.get());
}

int StudioDatabase::applyChanges(std::string_view table, int sno, const std::vector<FieldChange>& changes,
                                 const std::string& who, std::optional<long long> basedOn,
                                 std::optional<long long> restoredFrom) {
    std::lock_guard lock(mutex_);
    if (table != "basicsettings" && table != "gamesdata") throw std::runtime_error("not an editable table");
    return inTransaction([&] {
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
        struct Planned {
            std::string_view column;
            const FieldChange* change;
            std::string oldValue, newValue;
        };
        std::vector<Planned> planned;
        for (const FieldChange& change : changes) {
            const auto column = editableColumn(table, change.field);
            if (!column) throw std::runtime_error("not an editable field: " + change.field);
            const std::string oldValue = row.contains(std::string(*column)) ? asText(row[std::string(*column)]) : "";
            const std::string newValue = asText(change.value);
            if (oldValue == newValue) continue;
            planned.push_back({*column, &change, oldValue, newValue});
        }
        if (basedOn) {
            std::vector<std::pair<std::string, std::string>> fields;
            for (const Planned& p : planned) fields.emplace_back(std::string(table) + "." + std::string(p.column), p.newValue);
            auto conflicts = conflictsSince(game, *basedOn, fields);
            if (!conflicts.empty()) throw VersionConflict(versionOf(game), std::move(conflicts));
        }
        for (const Planned& p : planned) {
            std::string sql = "UPDATE " + quotedTable;
            sql.append(" SET \"").append(p.column).append("\" = ?1 WHERE sno = ?2");
            auto update = prepare(db_, sql);
            bindValue(db_, update.get(), 1, p.change->value);
            sqlite3_bind_int(update.get(), 2, sno);
            step(db_, update.get());
            const std::string field = std::string(table) + "." + std::string(p.column);
            insertAudit(who, game, restoredFrom ? field + " (restored)" : field, p.oldValue, p.newValue);
            insertHistory(who, game, field, p.oldValue, p.newValue, restoredFrom);
        }
        return static_cast<int>(planned.size());
    });
}

std::vector<EditConflict> StudioDatabase::conflictsSince(const std::string& game, long long basedOn,
                                                         const std::vector<std::pair<std::string, std::string>>& fields) {
    std::vector<EditConflict> conflicts;
    for (const auto& [field, yours] : fields) {
        auto newer = prepare(db_,
                             "SELECT who, at, new FROM history WHERE game = ?1 AND field = ?2 AND id > ?3 "
                             "ORDER BY id DESC LIMIT 1");
        bindText(db_, newer.get(), 1, game);
        bindText(db_, newer.get(), 2, field);
        sqlite3_bind_int64(newer.get(), 3, basedOn);
        const int result = sqlite3_step(newer.get());
        if (result == SQLITE_ROW) {
            const auto text = [&](int column) { return asText(columnValue(newer.get(), column)); };
            // Someone saved this very value meanwhile: nothing to decide.
            if (text(2) != yours) conflicts.push_back({field, text(2), yours, text(0), text(1)});
        } else if (result != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
    }
    return conflicts;
}

long long StudioDatabase::versionOf(const std::string& game) {
    auto statement = prepare(db_, "SELECT COALESCE(MAX(id), 0) FROM history WHERE game = ?1");
    bindText(db_, statement.get(), 1, game);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db_));
    return sqlite3_column_int64(statement.get(), 0);
}

void StudioDatabase::insertHistory(const std::string& who, const std::string& game, const std::string& field,
                                   const std::string& oldValue, const std::string& newValue,
                                   std::optional<long long> restoredFrom) {
    auto statement = prepare(db_,
                             "INSERT INTO history (at, who, game, field, old, new, restoredFrom) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    bindText(db_, statement.get(), 1, nowText());
    bindText(db_, statement.get(), 2, who);
    bindText(db_, statement.get(), 3, game);
    bindText(db_, statement.get(), 4, field);
    bindText(db_, statement.get(), 5, oldValue);
    bindText(db_, statement.get(), 6, newValue);
    if (restoredFrom) {
        sqlite3_bind_int64(statement.get(), 7, *restoredFrom);
    } else {
        sqlite3_bind_null(statement.get(), 7);
    }
    step(db_, statement.get());
}

void StudioDatabase::keepPicture(const StoredPicture& picture) {
    auto known = prepare(db_, "SELECT 1 FROM pictureFiles WHERE hash = ?1");
    bindText(db_, known.get(), 1, picture.hash);
    if (sqlite3_step(known.get()) == SQLITE_ROW) return;
    known.reset();
    auto insert = prepare(db_, "INSERT INTO pictureFiles (hash, bytes, width, height) VALUES (?1, ?2, ?3, ?4)");
    bindText(db_, insert.get(), 1, picture.hash);
    sqlite3_bind_int64(insert.get(), 2, static_cast<sqlite3_int64>(picture.bytes));
    sqlite3_bind_int(insert.get(), 3, picture.width);
    sqlite3_bind_int(insert.get(), 4, picture.height);
    step(db_, insert.get());
}

namespace {

std::string pictureText(const std::optional<StoredPicture>& picture) {
    if (!picture) return "none";
    return std::to_string(picture->width) + "x" + std::to_string(picture->height) + ", " +
           std::to_string(picture->bytes) + " bytes";
}

}  // namespace

void StudioDatabase::replacePicture(const std::string& game, const std::string& folder, const std::string& who,
                                    std::optional<long long> basedOn, std::optional<long long> restoredFrom,
                                    const std::function<PictureReplacement()>& replace) {
    std::lock_guard lock(mutex_);
    const std::string field = "picture " + folder;
    inTransaction([&] {
        if (basedOn) {
            // Any newer replacement conflicts: the words below are never a stored picture's hash.
            auto conflicts = conflictsSince(game, *basedOn, {{field, "the picture you sent"}});
            if (!conflicts.empty()) throw VersionConflict(versionOf(game), std::move(conflicts));
        }
        const PictureReplacement done = replace();
        if (done.before) keepPicture(*done.before);
        keepPicture(done.after);
        insertAudit(who, game, restoredFrom ? field + " (restored)" : field, pictureText(done.before),
                    pictureText(done.after));
        insertHistory(who, game, field, done.before ? done.before->hash : "", done.after.hash, restoredFrom);
    });
}

nlohmann::ordered_json StudioDatabase::versions() {
    std::lock_guard lock(mutex_);
    auto statement = prepare(db_, "SELECT game, MAX(id) FROM history GROUP BY game");
    auto versions = nlohmann::ordered_json::object();
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        versions[asText(columnValue(statement.get(), 0))] = sqlite3_column_int64(statement.get(), 1);
    }
    return versions;
}

std::optional<StoredPicture> StudioDatabase::storedPicture(const std::string& hash) {
    auto statement = prepare(db_, "SELECT hash, bytes, width, height FROM pictureFiles WHERE hash = ?1");
    bindText(db_, statement.get(), 1, hash);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
    return StoredPicture{asText(columnValue(statement.get(), 0)),
                         static_cast<std::size_t>(sqlite3_column_int64(statement.get(), 1)),
                         sqlite3_column_int(statement.get(), 2), sqlite3_column_int(statement.get(), 3)};
}

namespace {

nlohmann::ordered_json rowObject(sqlite3_stmt* statement) {
    nlohmann::ordered_json row = nlohmann::ordered_json::object();
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        row[sqlite3_column_name(statement, column)] = columnValue(statement, column);
    }
    return row;
}

}  // namespace

nlohmann::ordered_json StudioDatabase::history(const std::string& game) {
    std::lock_guard lock(mutex_);
    auto statement = prepare(db_,
                             "SELECT id, at, who, field, old, new, restoredFrom FROM history WHERE game = ?1 "
                             "ORDER BY id DESC");
    bindText(db_, statement.get(), 1, game);
    auto rows = nlohmann::ordered_json::array();
    while (sqlite3_step(statement.get()) == SQLITE_ROW) rows.push_back(rowObject(statement.get()));
    statement.reset();
    for (auto& row : rows) {
        if (!row["field"].get<std::string>().starts_with("picture ")) continue;
        for (const char* side : {"old", "new"}) {
            const auto picture = storedPicture(row[side].get<std::string>());
            row[std::string(side) + "Picture"] =
                picture ? nlohmann::ordered_json{{"hash", picture->hash},
                                                 {"bytes", picture->bytes},
                                                 {"width", picture->width},
                                                 {"height", picture->height}}
                        : nlohmann::ordered_json(nullptr);
        }
    }
    return rows;
}

nlohmann::ordered_json StudioDatabase::historyRow(long long id) {
    std::lock_guard lock(mutex_);
    auto statement =
        prepare(db_, "SELECT id, at, who, game, field, old, new, restoredFrom FROM history WHERE id = ?1");
    sqlite3_bind_int64(statement.get(), 1, id);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return nullptr;
    return rowObject(statement.get());
}

namespace {

nlohmann::ordered_json rowOfGame(sqlite3* db, const char* sql, const std::string& game) {
    auto statement = prepare(db, sql);
    bindText(db, statement.get(), 1, game);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return nullptr;
    return rowObject(statement.get());
}

}  // namespace

long long StudioDatabase::archiveGame(const std::string& game, const std::string& who,
                                      const std::function<nlohmann::ordered_json()>& keepPictures) {
    std::lock_guard lock(mutex_);
    return inTransaction([&] {
        const auto settingsRow = rowOfGame(db_, "SELECT * FROM basicsettings WHERE packageName = ?1", game);
        const auto gamesRow = rowOfGame(db_, "SELECT * FROM gamesdata WHERE packageName = ?1", game);
        if (settingsRow.is_null() && gamesRow.is_null()) throw std::out_of_range("no such game");
        // A game that others still promote stays: the game would ask for its pictures in vain.
        std::set<std::string> promoters;
        auto all = prepare(db_, "SELECT * FROM basicsettings WHERE packageName <> ?1 ORDER BY sno");
        bindText(db_, all.get(), 1, game);
        while (sqlite3_step(all.get()) == SQLITE_ROW) {
            const auto row = rowObject(all.get());
            bool promotes = false;
            for (std::string_view field : kPromotingFields) promotes |= asText(row.value(std::string(field), "")) == game;
            const std::string list = "|" + asText(row.value("moregamesAd", "")) + "|";
            promotes |= list.find("|" + game + "|") != std::string::npos;
            if (promotes) promoters.insert(asText(row.value("packageName", "")));
        }
        all.reset();
        if (!promoters.empty()) {
            std::string names;
            for (const auto& name : promoters) names += (names.empty() ? "" : ", ") + name;
            throw std::invalid_argument("still promoted by " + names + "; take it out of their settings first");
        }
        const nlohmann::ordered_json pictures = keepPictures();
        auto insert = prepare(db_,
                              "INSERT INTO archive (at, who, game, settingsRow, gamesRow, pictures) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        bindText(db_, insert.get(), 1, nowText());
        bindText(db_, insert.get(), 2, who);
        bindText(db_, insert.get(), 3, game);
        bindText(db_, insert.get(), 4, settingsRow.dump());
        bindText(db_, insert.get(), 5, gamesRow.dump());
        bindText(db_, insert.get(), 6, pictures.dump());
        step(db_, insert.get());
        const long long id = sqlite3_last_insert_rowid(db_);
        for (const char* sql : {"DELETE FROM basicsettings WHERE packageName = ?1",
                                "DELETE FROM gamesdata WHERE packageName = ?1"}) {
            auto remove = prepare(db_, sql);
            bindText(db_, remove.get(), 1, game);
            step(db_, remove.get());
        }
        insertAudit(who, game, "game removed", "listed", "archived as " + std::to_string(id));
        return id;
    });
}

namespace {

// Inserts an archived row into `table` with `columns`, keeping its sno when that is free.
template <std::size_t N>
void putRowBack(sqlite3* db, const char* table, const std::array<std::string_view, N>& columns,
                const nlohmann::ordered_json& row) {
    if (row.is_null()) return;
    auto taken = prepare(db, std::string("SELECT 1 FROM \"") + table + "\" WHERE sno = ?1");
    sqlite3_bind_int64(taken.get(), 1, row.value("sno", 0LL));
    const bool keepNumber = sqlite3_step(taken.get()) != SQLITE_ROW;
    taken.reset();
    std::string names, places;
    int index = 0;
    for (std::string_view column : columns) {
        if (column == "sno" && !keepNumber) continue;
        names.append(names.empty() ? "\"" : ", \"").append(column).append("\"");
        places.append(places.empty() ? "?" : ", ?").append(std::to_string(++index));
    }
    auto insert = prepare(db, std::string("INSERT INTO \"") + table + "\" (" + names + ") VALUES (" + places + ")");
    index = 0;
    for (std::string_view column : columns) {
        if (column == "sno" && !keepNumber) continue;
        bindValue(db, insert.get(), ++index, row.value(std::string(column), nlohmann::ordered_json("")));
    }
    step(db, insert.get());
}

}  // namespace

void StudioDatabase::restoreArchivedGame(long long id, const std::string& who,
                                         const std::function<void(const ArchivedGame&)>& putPictures) {
    std::lock_guard lock(mutex_);
    inTransaction([&] {
        auto read = prepare(db_, "SELECT game, settingsRow, gamesRow, pictures FROM archive WHERE id = ?1");
        sqlite3_bind_int64(read.get(), 1, id);
        if (sqlite3_step(read.get()) != SQLITE_ROW) throw std::out_of_range("no such archive row");
        const auto text = [&](int column) { return asText(columnValue(read.get(), column)); };
        const ArchivedGame archived{text(0), nlohmann::ordered_json::parse(text(1)),
                                    nlohmann::ordered_json::parse(text(2)), nlohmann::ordered_json::parse(text(3))};
        read.reset();
        for (const char* sql : {"SELECT 1 FROM gamesdata WHERE packageName = ?1",
                                "SELECT 1 FROM basicsettings WHERE packageName = ?1"}) {
            auto exists = prepare(db_, sql);
            bindText(db_, exists.get(), 1, archived.game);
            if (sqlite3_step(exists.get()) == SQLITE_ROW) throw std::invalid_argument("the game is listed again");
        }
        putRowBack(db_, "basicsettings", kSettingsColumns, archived.settingsRow);
        putRowBack(db_, "gamesdata", kGamesListColumns, archived.gamesRow);
        auto remove = prepare(db_, "DELETE FROM archive WHERE id = ?1");
        sqlite3_bind_int64(remove.get(), 1, id);
        step(db_, remove.get());
        putPictures(archived);
        insertAudit(who, archived.game, "game restored", "archived as " + std::to_string(id), "listed");
    });
}

nlohmann::ordered_json StudioDatabase::archive() {
    std::lock_guard lock(mutex_);
    auto statement = prepare(db_, "SELECT id, at, who, game FROM archive ORDER BY id DESC");
    auto rows = nlohmann::ordered_json::array();
    while (sqlite3_step(statement.get()) == SQLITE_ROW) rows.push_back(rowObject(statement.get()));
    return rows;
}

nlohmann::ordered_json StudioDatabase::logPage(const LogFilter& filter, int offset, int limit) {
    std::lock_guard lock(mutex_);
    constexpr const char* kWhere = " WHERE (?1 = '' OR game = ?1) AND (?2 = '' OR field = ?2) AND (?3 = '' OR who = ?3)";
    const auto bindFilter = [&](sqlite3_stmt* statement) {
        bindText(db_, statement, 1, filter.game);
        bindText(db_, statement, 2, filter.field);
        bindText(db_, statement, 3, filter.who);
    };
    auto count = prepare(db_, std::string("SELECT COUNT(*) FROM audit") + kWhere);
    bindFilter(count.get());
    if (sqlite3_step(count.get()) != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db_));
    const long long total = sqlite3_column_int64(count.get(), 0);
    auto page = prepare(db_, std::string("SELECT id, at, who, game, field, old, new FROM audit") + kWhere +
                                 " ORDER BY id DESC LIMIT ?4 OFFSET ?5");
    bindFilter(page.get());
    sqlite3_bind_int(page.get(), 4, limit);
    sqlite3_bind_int(page.get(), 5, offset);
    auto rows = nlohmann::ordered_json::array();
    while (sqlite3_step(page.get()) == SQLITE_ROW) rows.push_back(rowObject(page.get()));
    const auto distinct = [&](const char* sql) {
        auto statement = prepare(db_, sql);
        auto values = nlohmann::ordered_json::array();
        while (sqlite3_step(statement.get()) == SQLITE_ROW) values.push_back(asText(columnValue(statement.get(), 0)));
        return values;
    };
    return {{"rows", rows},
            {"total", total},
            {"offset", offset},
            {"limit", limit},
            {"games", distinct("SELECT DISTINCT game FROM audit WHERE game <> '' ORDER BY game")},
            {"fields", distinct("SELECT DISTINCT field FROM audit ORDER BY field")},
            {"operators", distinct("SELECT DISTINCT who FROM audit ORDER BY who")}};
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
