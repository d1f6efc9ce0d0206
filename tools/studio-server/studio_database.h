// The stand-in studio server's store (a SQLite file or a PostgreSQL database): the settings and games tables, the demo rows, the
// two read queries the endpoints answer from, and the dashboard's change log, history of changes
// (settings and pictures), and archive of removed games. Every SQL text of the server is here;
// table names pass an allow-list; every value is bound as a parameter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "settings_validation.h"
#include "sql_connection.h"

namespace studio {

class SqlStatement;

/// The answer to one endpoint query.
struct QueryResult {
    /// The three outcomes of a query.
    enum class Kind {
        Rows,      ///< `body` is a JSON array of the matching rows
        NotFound,  ///< no such table, or no matching row
        Failed,    ///< the database failed; `error` says how
    };
    Kind kind = Kind::NotFound;
    std::string body;
    std::string error;
};

/// A field an edit changes that someone else changed after the version the edit was based on.
struct EditConflict {
    std::string field;   ///< e.g. "basicsettings.delayInAds"
    std::string theirs;  ///< the value saved meanwhile
    std::string yours;   ///< the value the refused edit would have saved
    std::string who;     ///< who saved `theirs`
    std::string at;
};

/// Thrown when an edit is based on an older version of the fields it changes; nothing was written.
class VersionConflict : public std::runtime_error {
public:
    VersionConflict(long long current, std::vector<EditConflict> conflicts)
        : std::runtime_error("changed meanwhile"), current_(current), conflicts_(std::move(conflicts)) {}
    long long current() const { return current_; }
    const std::vector<EditConflict>& conflicts() const { return conflicts_; }

private:
    long long current_;
    std::vector<EditConflict> conflicts_;
};

/// A picture kept in the picture store, named by the SHA-256 of its bytes.
struct StoredPicture {
    std::string hash;
    std::size_t bytes = 0;
    int width = 0;
    int height = 0;
};

/// One picture replacement, as the history keeps it: `before` is empty when there was none.
struct PictureReplacement {
    std::optional<StoredPicture> before;
    StoredPicture after;
};

/// Filters of the change log; an empty filter matches every row.
struct LogFilter {
    std::string game;
    std::string field;
    std::string who;
};

/// The archive row of a removed game.
struct ArchivedGame {
    std::string game;
    nlohmann::ordered_json settingsRow;  ///< null when the game had none
    nlohmann::ordered_json gamesRow;     ///< null when the game had none
    nlohmann::ordered_json pictures;     ///< folder -> picture hash
};

/// One connection to the studio database.
class StudioDatabase {
public:
    /// How the connection may use the file.
    enum class Access { ReadWrite, ReadOnly };

    /// The schema version this build writes; older files are upgraded at open.
    static constexpr int kSchemaVersion = 3;

    /// Opens `address` (a SQLite file's path or a `postgresql://` address; ReadWrite: creates the
    /// tables if needed and upgrades an older schema); throws std::runtime_error.
    StudioDatabase(const std::string& address, Access access);
    /// Opens a SQLite file.
    StudioDatabase(const std::filesystem::path& file, Access access);
    ~StudioDatabase();
    StudioDatabase(const StudioDatabase&) = delete;
    StudioDatabase& operator=(const StudioDatabase&) = delete;

    /// Replaces the contents of both tables with the demo rows, in one transaction.
    void seedDemo();

    /// Every row of a served table as JSON objects, in row-number order; throws std::runtime_error.
    nlohmann::ordered_json rows(std::string_view table);
    /// The package identifiers of the games list, in row-number order.
    std::vector<std::string> packageNames();
    /// Applies validated `changes` to row `sno` of a served table and writes one audit row and one
    /// history row per field whose value changes, all in one transaction; returns the number of
    /// changed fields. With `basedOn`, a field that has a history row newer than that version
    /// refuses the whole edit (VersionConflict). `restoredFrom` names the history row a restore
    /// takes its value from. Throws std::out_of_range when there is no such row,
    /// std::runtime_error when it fails.
    int applyChanges(std::string_view table, int sno, const std::vector<FieldChange>& changes, const std::string& who,
                     std::optional<long long> basedOn = std::nullopt, std::optional<long long> restoredFrom = std::nullopt);
    /// Records the replacement of picture `folder` of `game` in one transaction: checks `basedOn`
    /// as applyChanges does, then runs `replace` (which stores the file and says what it replaced;
    /// throwing refuses the whole change), then writes the picture's store row, history and audit.
    void replacePicture(const std::string& game, const std::string& folder, const std::string& who,
                        std::optional<long long> basedOn, std::optional<long long> restoredFrom,
                        const std::function<PictureReplacement()>& replace);

    /// The version of every game's history (its newest history row's id, 0 for none), by game.
    nlohmann::ordered_json versions();
    /// The history of `game`, newest first: settings changes with their values and picture
    /// replacements with the stored pictures' hash, size and bytes.
    nlohmann::ordered_json history(const std::string& game);
    /// One history row, or null.
    nlohmann::ordered_json historyRow(long long id);
    /// The store row of a kept picture, or none.
    std::optional<StoredPicture> storedPicture(const std::string& hash);

    /// Moves `game`'s rows to the archive in one transaction, after `keepPictures` (run inside it)
    /// has kept its pictures and said which (folder -> hash). Throws std::out_of_range when the
    /// game is not listed, std::invalid_argument naming the games that still promote it.
    long long archiveGame(const std::string& game, const std::string& who,
                          const std::function<nlohmann::ordered_json()>& keepPictures);
    /// Puts an archived game's rows back and removes its archive row, in one transaction;
    /// `putPictures` runs inside it with the archived pictures. Throws std::out_of_range for no
    /// such archive row, std::invalid_argument when the game is listed again.
    void restoreArchivedGame(long long id, const std::string& who,
                             const std::function<void(const ArchivedGame&)>& putPictures);
    /// The archive, newest first (without the rows themselves).
    nlohmann::ordered_json archive();
    /// One page of the change log, newest first: {rows, total, games, fields, operators}.
    nlohmann::ordered_json logPage(const LogFilter& filter, int offset, int limit);
    /// Adds a game to the games list and a settings row for it (ads off, no promotion), with
    /// their audit rows, in one transaction. Throws std::invalid_argument when it exists.
    void addGame(const std::string& packageName, const std::string& appStoreId, const std::string& who);
    /// Writes one audit row in a transaction of its own (a login: the data version stays). With
    /// `keepOfField`, only that many of the newest rows of `field` are kept, the row included.
    void recordAudit(const std::string& who, const std::string& game, const std::string& field,
                     const std::string& oldValue, const std::string& newValue,
                     std::optional<long long> keepOfField = std::nullopt);

    /// Rows of `table` whose packageName equals `packageName`.
    QueryResult rowsForPackage(std::string_view table, std::string_view packageName);
    /// Every row of `table`, in row-number order.
    QueryResult allRows(std::string_view table);

    /// The number of changes committed so far, by any instance; throws std::runtime_error.
    std::int64_t dataVersion();
    /// Called after each change this connection commits (this instance's caches drop their
    /// answers at once rather than at their next check).
    void setChangeListener(std::function<void()> listener) { changeListener_ = std::move(listener); }

    /// The server's own spelling of `requested` when it names a table the server serves and that
    /// exists in the file; none for anything else.
    std::optional<std::string_view> allowedTable(std::string_view requested);

private:
    QueryResult query(std::string_view table, std::optional<std::string_view> packageName);
    void execute(const char* sql);
    void commitChange();
    void upgrade();
    template <typename Work>
    auto inTransaction(Work work);
    std::vector<EditConflict> conflictsSince(const std::string& game, long long basedOn,
                                             const std::vector<std::pair<std::string, std::string>>& fields);
    long long versionOf(const std::string& game);
    void insertHistory(const std::string& who, const std::string& game, const std::string& field,
                       const std::string& oldValue, const std::string& newValue, std::optional<long long> restoredFrom);
    void keepPicture(const StoredPicture& picture);
    void insertAudit(const std::string& who, const std::string& game, const std::string& field,
                     const std::string& oldValue, const std::string& newValue);
    static void bindChangeRow(SqlStatement& statement, const std::string& who, const std::string& game,
                              const std::string& field, const std::string& oldValue, const std::string& newValue);

    std::unique_ptr<SqlConnection> connection_;
    std::function<void()> changeListener_;
    std::mutex mutex_;
};

}  // namespace studio
