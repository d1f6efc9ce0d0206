// The stand-in studio server's tables and queries, over a SqlConnection: one spelling of the SQL
// for SQLite and PostgreSQL.
#include "studio_database.h"

#include <array>
#include <ctime>
#include <memory>
#include <set>
#include <type_traits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "demo_games.h"
#include "sql_statement.h"

namespace studio {

namespace {

// The tables the endpoints may read. A requested name is only ever compared with these; the
// SQL text is built from these constants, never from the request.
constexpr std::array<std::string_view, 2> kServedTables{"basicsettings", "gamesdata"};

// Run at every read-write open, so each statement must leave an existing table alone. A column
// added here reaches only databases that lack the table; the others need an upgrade step of their
// own.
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

// Version 3: the data version, moved on by every change of every instance, which tells each
// instance's caches that their answers are old.
constexpr const char* kUpgradeTo3 = R"sql(
CREATE TABLE dataVersion (version BIGINT NOT NULL);
INSERT INTO dataVersion (version) VALUES (0);
)sql";

// The settings columns in the table's order, for putting an archived row back.
constexpr std::array<std::string_view, 11> kSettingsColumns{
    "sno",       "adsVisibility", "packageName",        "bigAd",      "smallAd",           "featureAd",
    "exitAd",    "moregamesAd",   "disableAdsVersions", "delayInAds", "adsNetworkPriority"};
// The archive keeps the whole games row, but putRowBack writes only the columns named here, so a
// table column left out of this list would be lost when a game is restored.
constexpr std::array<std::string_view, 3> kGamesListColumns{"sno", "packageName", "appStoreId"};

// The settings fields that name another game, so a game they name cannot be removed.
constexpr std::array<std::string_view, 4> kPromotingFields{"bigAd", "smallAd", "featureAd", "exitAd"};

// UTC, in the same form as the audit table's default. The text always has 20 characters, which
// fits the buffer with its terminator and makes the times sort as plain text.
std::string nowText() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Keeps the stored type, so an integer column reaches the JSON as a number and not as a quoted
// text; a null column becomes JSON null.
nlohmann::ordered_json columnValue(const SqlValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
    if (const auto* real = std::get_if<double>(&value)) return *real;
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return nullptr;
}

// Needs a current row: without a successful step before it, the column lookup throws
// std::out_of_range.
nlohmann::ordered_json columnValue(const SqlStatement& statement, int column) {
    return columnValue(statement.column(column));
}

// The columns the dashboard may change, per table (the settings row's are the fields its checks
// know); SQL names a column only through these.
constexpr std::array<std::string_view, 1> kGamesColumns{"appStoreId"};

// Answers the view held in the list of columns, not the caller's text, so the name that
// applyChanges puts into its SQL comes from that list. An unknown table or field gives none.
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

// The common form in which old and new values are compared and logged: the text hello stays hello
// without quotes, the number 100 becomes 100, and a JSON null becomes the word null.
std::string asText(const nlohmann::ordered_json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Only whole numbers are bound as integers. Everything else goes in as the text asText gives, so
// 1.5 is bound as the text 1.5.
void bindValue(SqlStatement& statement, int index, const nlohmann::ordered_json& value) {
    if (value.is_number_integer()) {
        statement.bindInt(index, value.get<std::int64_t>());
    } else {
        statement.bindText(index, asText(value));
    }
}

}  // namespace

// Only a read-write connection creates or upgrades tables. A read-only one takes the database as
// it finds it, so the writer has to have opened it first for the tables to be there.
StudioDatabase::StudioDatabase(const std::string& address, Access access)
    : connection_(openSqlConnection(address, access == Access::ReadWrite ? SqlAccess::ReadWrite : SqlAccess::ReadOnly)) {
    if (access == Access::ReadWrite) upgrade();
}

StudioDatabase::StudioDatabase(const std::filesystem::path& file, Access access) : StudioDatabase(file.string(), access) {}

StudioDatabase::~StudioDatabase() = default;

void StudioDatabase::execute(const char* sql) { connection_->runScript(sql); }

// Moves the data version on inside the same transaction as the change, so other instances see both
// or neither. The listener runs after the commit and is therefore not told of a change that failed
// to commit; the calling method still holds mutex_ at that moment.
void StudioDatabase::commitChange() {
    connection_->run("UPDATE dataVersion SET version = version + 1");
    connection_->commit();
    if (changeListener_) changeListener_();
}

std::int64_t StudioDatabase::dataVersion() {
    std::lock_guard lock(mutex_);
    const auto rows = connection_->run("SELECT version FROM dataVersion").rows;
    // The upgrade to version 3 puts in exactly one row and commitChange only updates it, so any
    // other count means the table was altered elsewhere.
    if (rows.size() != 1) throw std::runtime_error("the data version is missing");
    return std::get<std::int64_t>(rows[0][0]);
}

// Runs `work` between begin and commitChange and hands on its result; any exception undoes the
// rows and reaches the caller unchanged, which is how VersionConflict and std::out_of_range get
// out. The caller holds mutex_, and `work` must not call a method that begins a transaction of its
// own, since SQLite refuses a nested BEGIN.
template <typename Work>
auto StudioDatabase::inTransaction(Work work) {
    // Outside the try block: when begin itself fails, there is no transaction to roll back.
    connection_->begin();
    try {
        // A void result cannot be stored in a variable, so work without a result needs its own
        // branch.
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            commitChange();
        } else {
            auto result = work();
            commitChange();
            return result;
        }
    } catch (...) {
        connection_->rollback();
        throw;
    }
}

// Brings the database to kSchemaVersion or leaves it untouched. commitChange runs at the end even
// when there was nothing to upgrade, so each read-write open moves the data version on by one.
void StudioDatabase::upgrade() {
    std::lock_guard lock(mutex_);
    // One writing transaction under the write lock: a second instance starting at once waits
    // here and then finds the tables made and the version written.
    inTransaction([&] {
        execute(kSchema);
        execute("CREATE TABLE IF NOT EXISTS schemaVersion (version INTEGER NOT NULL)");
        auto read = SqlStatement(*connection_, "SELECT MAX(version) FROM schemaVersion");
        int version = 1;
        // MAX over an empty table still answers one row, holding null. The null check keeps such a
        // database at version 1, the same as one whose schemaVersion table was only just created.
        if (read.step() && !read.isNull(0)) {
            version = static_cast<int>(read.integer(0));
        }
        read.reset();
        // Thrown inside the transaction, so a database written by a newer server is refused
        // without any change to it.
        if (version > kSchemaVersion) {
            throw std::runtime_error("the database has schema version " + std::to_string(version) +
                                     ", newer than this studio-server's " + std::to_string(kSchemaVersion) +
                                     "; use a newer studio-server");
        }
        if (version == kSchemaVersion) return;
        // The steps run in order and each tests the version found at the start: a database at 1
        // runs both, one at 2 runs only the second. The second must have run before commitChange,
        // which updates the dataVersion table it creates.
        if (version < 2) execute(kUpgradeTo2);
        if (version < 3) execute(kUpgradeTo3);
        // Clearing first keeps a single row in the table, the version just reached.
        execute("DELETE FROM schemaVersion");
        auto write = SqlStatement(*connection_, "INSERT INTO schemaVersion (version) VALUES (?1)");
        write.bindInt(1, kSchemaVersion);
        write.run();
    });
}

// Replaces both game tables with the demo games in one transaction, so a failure leaves the
// earlier rows in place. The audit and pictureFiles tables are not cleared.
void StudioDatabase::seedDemo() {
    std::lock_guard lock(mutex_);
    connection_->begin();
    try {
        // The history and archive describe the rows being replaced, so they go with them.
        execute("DELETE FROM basicsettings; DELETE FROM gamesdata; DELETE FROM history; DELETE FROM archive;");
        auto settings =
            SqlStatement(*connection_, "INSERT INTO basicsettings (sno, adsVisibility, packageName, bigAd, smallAd, featureAd, "
                    "exitAd, moregamesAd, disableAdsVersions, delayInAds, adsNetworkPriority) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        auto games = SqlStatement(*connection_, "INSERT INTO gamesdata (sno, packageName, appStoreId) VALUES (?1, ?2, ?3)");
        for (std::size_t i = 0; i < kDemoGames.size(); ++i) {
            // The index wraps round at the end of the list. With five games, the last one (i = 4)
            // has the game at (4 + 1) % 5 = 0 as `big` and the one at 1 as `small`.
            const DemoGame& game = kDemoGames[i];
            // Each game promotes the next two of the studio and lists all the others.
            const DemoGame& big = kDemoGames[(i + 1) % kDemoGames.size()];
            const DemoGame& small = kDemoGames[(i + 2) % kDemoGames.size()];
            // Joins the other games with a bar between them and none at the ends, the form in
            // which archiveGame later searches this column.
            std::string moreGames;
            for (const DemoGame& other : kDemoGames) {
                if (other.packageName == game.packageName) continue;
                if (!moreGames.empty()) moreGames += '|';
                moreGames += other.packageName;
            }
            const int sno = static_cast<int>(i) + 1;
            // Needed before each run: without the reset, the second run would only step past the
            // rows of the first and insert nothing. The bound values survive a reset, so all
            // eleven are bound anew for each game.
            settings.reset();
            settings.bindInt(1, sno);
            settings.bindInt(2, 1);
            settings.bindText(3, game.packageName);
            settings.bindText(4, big.packageName);
            settings.bindText(5, small.packageName);
            settings.bindText(6, big.packageName);
            settings.bindText(7, small.packageName);
            settings.bindText(8, moreGames);
            settings.bindText(9, "0.9.0");
            // About three levels of play between counted interstitials, as a studio would set it: a
            // short session is not an ad after every level end.
            settings.bindInt(10, 100);
            settings.bindInt(11, 0);
            settings.run();

            games.reset();
            games.bindInt(1, sno);
            games.bindText(2, game.packageName);
            games.bindText(3, game.appStoreId);
            games.run();
        }
        // The rows above carry explicit numbers, so the key counters are moved past them;
        // otherwise a later addGame, which inserts without a number, could be given one already in
        // use.
        connection_->followExplicitKeys("basicsettings", "sno");
        connection_->followExplicitKeys("gamesdata", "sno");
        commitChange();
    } catch (...) {
        connection_->rollback();
        throw;
    }
}

// Goes through query, which takes the lock, so this must not be called with mutex_ held. A failure
// becomes an exception again, while a missing or empty table gives an empty array.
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

// The when, who, game, field, old and new of an audit or history row, as parameters 1 to 6.
void StudioDatabase::bindChangeRow(SqlStatement& statement, const std::string& who, const std::string& game,
                                   const std::string& field, const std::string& oldValue, const std::string& newValue) {
    // Both the audit and the history insert begin with these six columns in this order. History
    // adds restoredFrom as its seventh.
    statement.bindText(1, nowText());
    statement.bindText(2, who);
    statement.bindText(3, game);
    statement.bindText(4, field);
    statement.bindText(5, oldValue);
    statement.bindText(6, newValue);
}

// Opens no transaction: the caller has one open, so the audit row is kept or dropped together with
// the change it describes.
void StudioDatabase::insertAudit(const std::string& who, const std::string& game, const std::string& field,
                                 const std::string& oldValue, const std::string& newValue) {
    // The time is written here rather than by the column's SQLite-only default.
    auto statement =
        SqlStatement(*connection_, "INSERT INTO audit (at, who, game, field, old, new) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    bindChangeRow(statement, who, game, field, oldValue, newValue);
    statement.run();
}

// Works in two passes: first it plans the columns whose value really changes and checks them for
// conflicts, then it writes. Answers the number of changed columns, which is 0 when every value
// was already stored. A bad table, row or field, or a conflict, throws and leaves nothing written.
int StudioDatabase::applyChanges(std::string_view table, int sno, const std::vector<FieldChange>& changes,
                                 const std::string& who, std::optional<long long> basedOn,
                                 std::optional<long long> restoredFrom) {
    std::lock_guard lock(mutex_);
    if (table != "basicsettings" && table != "gamesdata") throw std::runtime_error("not an editable table");
    return inTransaction([&] {
        // The name is one of the two constants checked above, quoted as an identifier.
        std::string quotedTable;
        quotedTable.append("\"").append(table).append("\"");
        auto current = SqlStatement(*connection_, "SELECT * FROM " + quotedTable + " WHERE sno = ?1");
        current.bindInt(1, sno);
        // Callers can tell a missing row by the exception type, std::out_of_range, from the
        // std::runtime_error of a refused table or field.
        if (!current.step()) throw std::out_of_range("no such row");
        nlohmann::ordered_json row = nlohmann::ordered_json::object();
        for (int column = 0; column < current.columnCount(); ++column) {
            row[current.columnName(column)] = columnValue(current, column);
        }
        current.reset();
        const std::string game = row.value("packageName", "");
        // Points into the caller's `changes`, which outlives the transaction.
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
            // Compared as text, so a stored number 100 and a sent 100 count as equal. Unchanged
            // fields get no audit or history row and cannot raise a conflict.
            if (oldValue == newValue) continue;
            planned.push_back({*column, &change, oldValue, newValue});
        }
        // Without `basedOn` the save overwrites whatever is stored. With it, the check runs under
        // the same write lock as the updates, so no other save can slip in between.
        if (basedOn) {
            std::vector<std::pair<std::string, std::string>> fields;
            // History names a field by table and column, such as basicsettings.delayInAds, so the
            // lookup has to build the same name.
            for (const Planned& p : planned) fields.emplace_back(std::string(table) + "." + std::string(p.column), p.newValue);
            auto conflicts = conflictsSince(game, *basedOn, fields);
            if (!conflicts.empty()) throw VersionConflict(versionOf(game), std::move(conflicts));
        }
        for (const Planned& p : planned) {
            std::string sql = "UPDATE " + quotedTable;
            sql.append(" SET \"").append(p.column).append("\" = ?1 WHERE sno = ?2");
            auto update = SqlStatement(*connection_, sql);
            bindValue(update, 1, p.change->value);
            update.bindInt(2, sno);
            update.run();
            const std::string field = std::string(table) + "." + std::string(p.column);
            // Only the audit name carries the restored mark. The history row keeps the plain name,
            // because conflictsSince looks fields up by exact name and would miss a marked one;
            // there restoredFrom tells a restore apart.
            insertAudit(who, game, restoredFrom ? field + " (restored)" : field, p.oldValue, p.newValue);
            insertHistory(who, game, field, p.oldValue, p.newValue, restoredFrom);
        }
        return static_cast<int>(planned.size());
    });
}

// Looks, for each field, at the newest history row after `basedOn`. With `basedOn` 12 and rows 13
// (60) and 15 (90), sending 100 reports a conflict with 90, while sending 90 reports none. The
// caller holds mutex_ and, in both uses here, an open transaction.
std::vector<EditConflict> StudioDatabase::conflictsSince(const std::string& game, long long basedOn,
                                                         const std::vector<std::pair<std::string, std::string>>& fields) {
    std::vector<EditConflict> conflicts;
    for (const auto& [field, yours] : fields) {
        auto newer = SqlStatement(*connection_, "SELECT who, at, new FROM history WHERE game = ?1 AND field = ?2 AND id > ?3 "
                             "ORDER BY id DESC LIMIT 1");
        newer.bindText(1, game);
        newer.bindText(2, field);
        newer.bindInt(3, basedOn);
        if (newer.step()) {
            const auto text = [&](int column) { return asText(columnValue(newer, column)); };
            // Someone saved this very value meanwhile: nothing to decide.
            if (text(2) != yours) conflicts.push_back({field, text(2), yours, text(0), text(1)});
        }
    }
    return conflicts;
}

// The version of a game is the highest id among its history rows, or 0 when it has none. Ids start
// at 1, so a page loaded at version 0 conflicts with the first change made after it.
long long StudioDatabase::versionOf(const std::string& game) {
    auto statement = SqlStatement(*connection_, "SELECT COALESCE(MAX(id), 0) FROM history WHERE game = ?1");
    statement.bindText(1, game);
    if (!statement.step()) throw std::runtime_error("the query answered no row");
    return statement.integer(0);
}

void StudioDatabase::insertHistory(const std::string& who, const std::string& game, const std::string& field,
                                   const std::string& oldValue, const std::string& newValue,
                                   std::optional<long long> restoredFrom) {
    auto statement = SqlStatement(*connection_, "INSERT INTO history (at, who, game, field, old, new, restoredFrom) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    bindChangeRow(statement, who, game, field, oldValue, newValue);
    if (restoredFrom) {
        statement.bindInt(7, *restoredFrom);
    } else {
        // A null here marks an ordinary change; a restore stores the number it was given.
        statement.bindNull(7);
    }
    statement.run();
}

// Called inside the caller's transaction. Pictures are keyed by hash, so putting the same picture
// back finds its row; a second insert would break the primary key and undo the whole replacement.
void StudioDatabase::keepPicture(const StoredPicture& picture) {
    auto known = SqlStatement(*connection_, "SELECT 1 FROM pictureFiles WHERE hash = ?1");
    known.bindText(1, picture.hash);
    if (known.step()) return;
    known.reset();
    auto insert = SqlStatement(*connection_, "INSERT INTO pictureFiles (hash, bytes, width, height) VALUES (?1, ?2, ?3, ?4)");
    insert.bindText(1, picture.hash);
    insert.bindInt(2, static_cast<std::int64_t>(picture.bytes));
    insert.bindInt(3, picture.width);
    insert.bindInt(4, picture.height);
    insert.run();
}

namespace {

// The wording for the audit trail, such as 640x480, 51200 bytes. The history row stores the hash
// instead.
std::string pictureText(const std::optional<StoredPicture>& picture) {
    if (!picture) return "none";
    return std::to_string(picture->width) + "x" + std::to_string(picture->height) + ", " +
           std::to_string(picture->bytes) + " bytes";
}

}  // namespace

// Checks for a conflict, lets `replace` do the replacement, then records the result. On a conflict
// `replace` is not called at all, and if it throws, no row is written.
void StudioDatabase::replacePicture(const std::string& game, const std::string& folder, const std::string& who,
                                    std::optional<long long> basedOn, std::optional<long long> restoredFrom,
                                    const std::function<PictureReplacement()>& replace) {
    std::lock_guard lock(mutex_);
    // The history method recognises picture rows by this prefix, so the two must change together.
    const std::string field = "picture " + folder;
    inTransaction([&] {
        if (basedOn) {
            // Any newer replacement conflicts: the words below are never a stored picture's hash.
            auto conflicts = conflictsSince(game, *basedOn, {{field, "the picture you sent"}});
            if (!conflicts.empty()) throw VersionConflict(versionOf(game), std::move(conflicts));
        }
        const PictureReplacement done = replace();
        // The earlier picture is recorded too, since it may have been in place before any history
        // was kept; without its row, history could not describe the old side.
        if (done.before) keepPicture(*done.before);
        keepPicture(done.after);
        insertAudit(who, game, restoredFrom ? field + " (restored)" : field, pictureText(done.before),
                    pictureText(done.after));
        // Old and new hold hashes that lead to pictureFiles. With no picture before, the old side
        // is empty and history shows no details for it.
        insertHistory(who, game, field, done.before ? done.before->hash : "", done.after.hash, restoredFrom);
    });
}

// One query for the versions of all games, with the same meaning as versionOf. A game without
// history is absent from the object rather than listed with 0.
nlohmann::ordered_json StudioDatabase::versions() {
    std::lock_guard lock(mutex_);
    auto statement = SqlStatement(*connection_, "SELECT game, MAX(id) FROM history GROUP BY game");
    auto versions = nlohmann::ordered_json::object();
    while (statement.step()) {
        versions[asText(columnValue(statement, 0))] = statement.integer(1);
    }
    return versions;
}

// Takes no lock itself, because history calls it while already holding mutex_.
std::optional<StoredPicture> StudioDatabase::storedPicture(const std::string& hash) {
    auto statement = SqlStatement(*connection_, "SELECT hash, bytes, width, height FROM pictureFiles WHERE hash = ?1");
    statement.bindText(1, hash);
    if (!statement.step()) return std::nullopt;
    return StoredPicture{asText(columnValue(statement, 0)),
                         static_cast<std::size_t>(statement.integer(1)),
                         static_cast<int>(statement.integer(2)), static_cast<int>(statement.integer(3))};
}

namespace {

// Keys follow the order of the statement's columns, because ordered_json keeps insertion order.
// Needs a current row, like columnValue.
nlohmann::ordered_json rowObject(const SqlStatement& statement) {
    nlohmann::ordered_json row = nlohmann::ordered_json::object();
    for (int column = 0; column < statement.columnCount(); ++column) {
        row[statement.columnName(column)] = columnValue(statement, column);
    }
    return row;
}

}  // namespace

// Newest first. Rows about pictures gain oldPicture and newPicture, each with hash, size and
// dimensions, or null when no picture is stored under that hash.
nlohmann::ordered_json StudioDatabase::history(const std::string& game) {
    std::lock_guard lock(mutex_);
    auto statement = SqlStatement(*connection_, "SELECT id, at, who, field, old, new, restoredFrom FROM history WHERE game = ?1 "
                             "ORDER BY id DESC");
    statement.bindText(1, game);
    auto rows = nlohmann::ordered_json::array();
    while (statement.step()) rows.push_back(rowObject(statement));
    statement.reset();
    for (auto& row : rows) {
        // The trailing space belongs to the prefix; settings fields are named by table and column
        // and do not match it.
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

// Answers JSON null for an unknown id. Unlike the rows of history, this one carries the game's
// name, since the caller asks by number alone.
nlohmann::ordered_json StudioDatabase::historyRow(long long id) {
    std::lock_guard lock(mutex_);
    auto statement =
        SqlStatement(*connection_, "SELECT id, at, who, game, field, old, new, restoredFrom FROM history WHERE id = ?1");
    statement.bindInt(1, id);
    if (!statement.step()) return nullptr;
    return rowObject(statement);
}

namespace {

// The statement must take the game as its only parameter. Only the first row is used, and a game
// without one gives JSON null.
nlohmann::ordered_json rowOfGame(SqlConnection& db, const char* sql, const std::string& game) {
    auto statement = SqlStatement(db, sql);
    statement.bindText(1, game);
    if (!statement.step()) return nullptr;
    return rowObject(statement);
}

}  // namespace

// Moves a game out of both tables into one archive row and answers its number, which
// restoreArchivedGame takes. All checks come before `keepPictures`, so a refused removal does not
// reach the pictures, and an exception from it leaves the game listed.
long long StudioDatabase::archiveGame(const std::string& game, const std::string& who,
                                      const std::function<nlohmann::ordered_json()>& keepPictures) {
    std::lock_guard lock(mutex_);
    return inTransaction([&] {
        const auto settingsRow = rowOfGame(*connection_, "SELECT * FROM basicsettings WHERE packageName = ?1", game);
        const auto gamesRow = rowOfGame(*connection_, "SELECT * FROM gamesdata WHERE packageName = ?1", game);
        // One of the two rows is enough. The missing one is archived as JSON null, which
        // putRowBack later skips.
        if (settingsRow.is_null() && gamesRow.is_null()) throw std::out_of_range("no such game");
        // A game that others still promote stays: the game would ask for its pictures in vain.
        std::set<std::string> promoters;
        auto all = SqlStatement(*connection_, "SELECT * FROM basicsettings WHERE packageName <> ?1 ORDER BY sno");
        all.bindText(1, game);
        while (all.step()) {
            const auto row = rowObject(all);
            bool promotes = false;
            for (std::string_view field : kPromotingFields) promotes |= asText(row.value(std::string(field), "")) == game;
            // Bars at both ends make the search match whole names only: com.a.run is not found in
            // |com.a.runner|com.b.jump|, though it is the start of the first name.
            const std::string list = "|" + asText(row.value("moregamesAd", "")) + "|";
            promotes |= list.find("|" + game + "|") != std::string::npos;
            if (promotes) promoters.insert(asText(row.value("packageName", "")));
        }
        all.reset();
        if (!promoters.empty()) {
            std::string names;
            // The set has already sorted the names and dropped repeats, so the message lists each
            // promoting game once.
            for (const auto& name : promoters) names += (names.empty() ? "" : ", ") + name;
            throw std::invalid_argument("still promoted by " + names + "; take it out of their settings first");
        }
        const nlohmann::ordered_json pictures = keepPictures();
        // RETURNING gives the new id from the insert itself, which is why this insert is stepped
        // and read like a query.
        auto insert = SqlStatement(*connection_, "INSERT INTO archive (at, who, game, settingsRow, gamesRow, pictures) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6) RETURNING id");
        insert.bindText(1, nowText());
        insert.bindText(2, who);
        insert.bindText(3, game);
        insert.bindText(4, settingsRow.dump());
        insert.bindText(5, gamesRow.dump());
        insert.bindText(6, pictures.dump());
        if (!insert.step()) throw std::runtime_error("the archive row has no number");
        const long long id = insert.integer(0);
        // The rows go only after the archive row is written, and in the same transaction, so the
        // game is never committed as missing from both.
        for (const char* sql : {"DELETE FROM basicsettings WHERE packageName = ?1",
                                "DELETE FROM gamesdata WHERE packageName = ?1"}) {
            auto remove = SqlStatement(*connection_, sql);
            remove.bindText(1, game);
            remove.run();
        }
        // The number in the text links this entry to the one restoreArchivedGame writes with old
        // and new swapped.
        insertAudit(who, game, "game removed", "listed", "archived as " + std::to_string(id));
        return id;
    });
}

namespace {

// Inserts an archived row into `table` with `columns`, keeping its sno when that is free.
template <std::size_t N>
void putRowBack(SqlConnection& db, const char* table, const std::array<std::string_view, N>& columns,
                const nlohmann::ordered_json& row) {
    if (row.is_null()) return;
    // Each table is asked on its own, so a game may get its old number back in one table and a new
    // one in the other.
    auto taken = SqlStatement(db, std::string("SELECT 1 FROM \"") + table + "\" WHERE sno = ?1");
    taken.bindInt(1, row.value("sno", 0LL));
    const bool keepNumber = !taken.step();
    taken.reset();
    std::string names, places;
    int index = 0;
    // Builds the names and their numbered places side by side. For the games list this gives ?1,
    // ?2, ?3 with the number kept, and ?1, ?2 when it is taken and the database has to assign one.
    for (std::string_view column : columns) {
        if (column == "sno" && !keepNumber) continue;
        names.append(names.empty() ? "\"" : ", \"").append(column).append("\"");
        places.append(places.empty() ? "?" : ", ?").append(std::to_string(++index));
    }
    auto insert = SqlStatement(db, std::string("INSERT INTO \"") + table + "\" (" + names + ") VALUES (" + places + ")");
    index = 0;
    for (std::string_view column : columns) {
        // Must skip exactly what the loop above skipped; otherwise the values would shift against
        // their columns.
        if (column == "sno" && !keepNumber) continue;
        // A column the archived row lacks, such as one added to the table after the game was
        // archived, is filled with an empty text.
        bindValue(insert, ++index, row.value(std::string(column), nlohmann::ordered_json("")));
    }
    insert.run();
    // Only an insert with an explicit number can leave the key counter behind; a number assigned
    // by the database moves it by itself.
    if (keepNumber) db.followExplicitKeys(table, "sno");
}

}  // namespace

// The reverse of archiveGame. An unknown number throws std::out_of_range and a game that is listed
// again throws std::invalid_argument; in both cases the archive row stays.
void StudioDatabase::restoreArchivedGame(long long id, const std::string& who,
                                         const std::function<void(const ArchivedGame&)>& putPictures) {
    std::lock_guard lock(mutex_);
    inTransaction([&] {
        auto read = SqlStatement(*connection_, "SELECT game, settingsRow, gamesRow, pictures FROM archive WHERE id = ?1");
        read.bindInt(1, id);
        if (!read.step()) throw std::out_of_range("no such archive row");
        const auto text = [&](int column) { return asText(columnValue(read, column)); };
        // Holds parsed copies, so the statement's rows can be dropped right after. A row archived
        // as null parses back to null.
        const ArchivedGame archived{text(0), nlohmann::ordered_json::parse(text(1)),
                                    nlohmann::ordered_json::parse(text(2)), nlohmann::ordered_json::parse(text(3))};
        read.reset();
        // Either table is enough to refuse. Neither declares packageName unique, so the database
        // itself would accept a second row for the same game.
        for (const char* sql : {"SELECT 1 FROM gamesdata WHERE packageName = ?1",
                                "SELECT 1 FROM basicsettings WHERE packageName = ?1"}) {
            auto exists = SqlStatement(*connection_, sql);
            exists.bindText(1, archived.game);
            if (exists.step()) throw std::invalid_argument("the game is listed again");
        }
        putRowBack(*connection_, "basicsettings", kSettingsColumns, archived.settingsRow);
        putRowBack(*connection_, "gamesdata", kGamesListColumns, archived.gamesRow);
        auto remove = SqlStatement(*connection_, "DELETE FROM archive WHERE id = ?1");
        remove.bindInt(1, id);
        remove.run();
        // Comes after the inserts and the delete, so a failure in those leaves the pictures
        // untouched, and an exception from here brings the archive row back.
        putPictures(archived);
        insertAudit(who, archived.game, "game restored", "archived as " + std::to_string(id), "listed");
    });
}

// Leaves out the archived rows and pictures, which only a restore needs.
nlohmann::ordered_json StudioDatabase::archive() {
    std::lock_guard lock(mutex_);
    auto statement = SqlStatement(*connection_, "SELECT id, at, who, game FROM archive ORDER BY id DESC");
    auto rows = nlohmann::ordered_json::array();
    while (statement.step()) rows.push_back(rowObject(statement));
    return rows;
}

// Answers one page of the audit trail, newest first, with the total for the filter and the values
// to offer as filters.
nlohmann::ordered_json StudioDatabase::logPage(const LogFilter& filter, int offset, int limit) {
    std::lock_guard lock(mutex_);
    // Each condition is true for all rows when its filter is empty, so one statement serves every
    // combination. Count and page share this text, which keeps the total in step with the rows
    // shown.
    constexpr const char* kWhere = " WHERE (?1 = '' OR game = ?1) AND (?2 = '' OR field = ?2) AND (?3 = '' OR who = ?3)";
    const auto bindFilter = [&](SqlStatement& statement) {
        statement.bindText(1, filter.game);
        statement.bindText(2, filter.field);
        statement.bindText(3, filter.who);
    };
    auto count = SqlStatement(*connection_, std::string("SELECT COUNT(*) FROM audit") + kWhere);
    bindFilter(count);
    if (!count.step()) throw std::runtime_error("the query answered no row");
    const long long total = count.integer(0);
    auto page = SqlStatement(*connection_, std::string("SELECT id, at, who, game, field, old, new FROM audit") + kWhere +
                                 " ORDER BY id DESC LIMIT ?4 OFFSET ?5");
    bindFilter(page);
    // Places 4 and 5 follow the three of the shared filter. An offset of 40 with a limit of 20
    // gives the 41st to 60th newest entries.
    page.bindInt(4, limit);
    page.bindInt(5, offset);
    auto rows = nlohmann::ordered_json::array();
    while (page.step()) rows.push_back(rowObject(page));
    // These lists are drawn from the whole audit table and not from the filtered rows, so choosing
    // one filter does not empty the choices of the others.
    const auto distinct = [&](const char* sql) {
        auto statement = SqlStatement(*connection_, sql);
        auto values = nlohmann::ordered_json::array();
        while (statement.step()) values.push_back(asText(columnValue(statement, 0)));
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

// Adds the game to both tables or to neither. The package name is not checked for form here, only
// for being listed already.
void StudioDatabase::addGame(const std::string& packageName, const std::string& appStoreId, const std::string& who) {
    std::lock_guard lock(mutex_);
    connection_->begin();
    try {
        // Checked inside the transaction, under the write lock, so two operators adding the same
        // game at once cannot both pass.
        for (const char* sql : {"SELECT 1 FROM gamesdata WHERE packageName = ?1",
                                "SELECT 1 FROM basicsettings WHERE packageName = ?1"}) {
            auto exists = SqlStatement(*connection_, sql);
            exists.bindText(1, packageName);
            if (exists.step()) throw std::invalid_argument("the game is already listed");
        }
        auto game = SqlStatement(*connection_, "INSERT INTO gamesdata (packageName, appStoreId) VALUES (?1, ?2)");
        game.bindText(1, packageName);
        game.bindText(2, appStoreId);
        game.run();
        // Every other column takes its default from the schema; adsVisibility is 0 there, which
        // the audit entry below calls ads off.
        auto settings = SqlStatement(*connection_, "INSERT INTO basicsettings (packageName) VALUES (?1)");
        settings.bindText(1, packageName);
        settings.run();
        insertAudit(who, packageName, "gamesdata", "", "added, App Store id \"" + appStoreId + "\"");
        insertAudit(who, packageName, "basicsettings", "", "added, ads off");
        commitChange();
    } catch (...) {
        connection_->rollback();
        throw;
    }
}

// Writes an audit entry that belongs to no data change. With `keepOfField`, only that many of the
// newest entries of the same field are kept.
void StudioDatabase::recordAudit(const std::string& who, const std::string& game, const std::string& field,
                                 const std::string& oldValue, const std::string& newValue,
                                 std::optional<long long> keepOfField) {
    std::lock_guard lock(mutex_);
    // A login changes nothing the game is answered: the data version stays, so a flood of
    // logins never empties the instances' caches.
    connection_->begin();
    try {
        insertAudit(who, game, field, oldValue, newValue);
        if (keepOfField) {
            // With 3 to keep and ids 1 to 5 of this field, the offset skips 5, 4 and 3 and lands
            // on 2, so 1 and 2 go. With no more entries than the limit the inner query is null,
            // the comparison is not true and nothing is deleted. The entry just inserted counts
            // too.
            auto trim = SqlStatement(*connection_,
                                     "DELETE FROM audit WHERE field = ?1 AND id <= (SELECT id FROM audit WHERE field = ?1 "
                                     "ORDER BY id DESC LIMIT 1 OFFSET ?2)");
            trim.bindText(1, field);
            trim.bindInt(2, *keepOfField);
            trim.run();
        }
        connection_->commit();
    } catch (...) {
        connection_->rollback();
        throw;
    }
}

// Answers the constant and not the requested text, so query builds its SQL from a name fixed in
// this code. A table such as audit is refused although it exists, and a served one that has not
// been created yet is refused as well.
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

// The one reading path behind rows, rowsForPackage and allRows. It takes the lock itself and does
// not pass on database errors: they come back as a Failed result with the text.
QueryResult StudioDatabase::query(std::string_view table, std::optional<std::string_view> packageName) {
    std::lock_guard lock(mutex_);
    try {
        const std::optional<std::string_view> served = allowedTable(table);
        if (!served) return {};
        std::string sql = "SELECT * FROM \"" + std::string(*served) + "\"";
        if (packageName) sql += " WHERE packageName = ?1";
        sql += " ORDER BY sno";
        auto statement = SqlStatement(*connection_, sql);
        // Bound only when the condition was added, since SQLite refuses a value for a place the
        // statement does not have.
        if (packageName) statement.bindText(1, *packageName);
        auto rows = nlohmann::ordered_json::array();
        while (statement.step()) {
            nlohmann::ordered_json row = nlohmann::ordered_json::object();
            for (int column = 0; column < statement.columnCount(); ++column) {
                row[statement.columnName(column)] = columnValue(statement, column);
            }
            rows.push_back(std::move(row));
        }
        // No matching row gets the same answer as a table that is not served.
        if (rows.empty()) return {};
        // The replace handler swaps invalid UTF-8 in a stored text for the replacement character;
        // the default handler would throw, and one bad value would fail the whole answer.
        return {
            QueryResult::Kind::Rows, rows.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace), {}};
    } catch (const std::exception& error) {
        return {QueryResult::Kind::Failed, {}, error.what()};
    }
}

}  // namespace studio
