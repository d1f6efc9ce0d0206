// Dashboard routes: page files, the state of every game, validated and versioned changes, new
// games, picture uploads checked by decoding, history and restores, the archive, the change log
// and the scripts' replies.
#include "dashboard_api.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include "dashboard_assets.h"
#include "dashboard_replies.h"
#include "demo_games.h"
#include "picture_rules.h"
#include "settings_validation.h"
#include "studio_database.h"

namespace studio {

namespace {

// The restore, remove and archive routes use this rule too, although their handlers take what they
// need from the path and the headers and do not read the body.
const BodyRule kJsonBody{.maxBytes = 64 * 1024, .contentTypes = {"application/json"}};
const BodyRule kPictureBody{.maxBytes = kMaxPictureBytes, .contentTypes = {"image/jpeg"}};
// A page of the change log, and the most one request may ask for.
constexpr int kLogPage = 50;
// A larger limit is cut down to this one, not refused.
constexpr int kLogPageMost = 500;

// The version an edit was based on, from its If-Match header ("12" or 12); none when absent or
// not a number.
std::optional<long long> basedOnVersion(const HttpRequest& request) {
    std::string text = request.header("If-Match");
    // Quotes are taken off only as a pair. A lone quote, or a weak tag such as W/"12", stays in
    // the text and fails the number check below.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    long long version = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
    // The whole text must be the number: "12x" parses as 12 but stops before the end, so it counts
    // as no version. A number too large for long long sets error, and a negative one is refused
    // here.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || version < 0) return std::nullopt;
    return version;
}

// Refuses an edit that does not say what it was based on: without it a stale page would
// overwrite a newer change without a word.
std::optional<long long> requireVersion(const HttpRequest& request, HttpReply& reply) {
    // An empty result means the 428 answer is already written, so a caller has only to return.
    const auto version = basedOnVersion(request);
    if (!version) {
        replyError(reply, 428,
                   "the change does not say which version it was based on (If-Match); reload the page and try again");
    }
    return version;
}

// For the conflict message only: a 64-character picture hash is cut to its first 12 characters,
// and an empty value gets words, so that the sentence never shows a blank.
std::string shownValue(const std::string& field, const std::string& value) {
    // A picture's history value is its hash.
    if (field.starts_with("picture ") && value.size() == 64) return "picture " + value.substr(0, 12);
    if (field.starts_with("picture ") && value.empty()) return "no picture";
    return value.empty() ? "(empty)" : value;
}

// 409 with every field that someone else changed meanwhile, both values side by side.
void refuseConflict(HttpReply& reply, const VersionConflict& conflict) {
    // The same conflicts go out twice, as a list for the page to lay out and as one sentence to
    // show as it is. The current version goes with them, so the page knows what a second attempt
    // would be based on.
    Json fields = Json::array();
    std::string message = "not saved: changed meanwhile";
    for (const EditConflict& c : conflict.conflicts()) {
        fields.push_back({{"field", c.field}, {"theirs", c.theirs}, {"yours", c.yours}, {"who", c.who}, {"at", c.at}});
        message += "; " + c.field + " is now " + shownValue(c.field, c.theirs) + " (saved by " + c.who + " at " + c.at +
                   "), yours is " + shownValue(c.field, c.yours);
    }
    replyJson(reply, 409, Json{{"error", message}, {"version", conflict.current()}, {"conflicts", fields}});
}

// The settings field kept as a list joined by "|": a restore sends it back as the list it was.
bool isListField(std::string_view column) { return column == "moregamesAd"; }

// Percent-encodes everything but letters, digits and . _ - *, so a space becomes %20 and not a
// plus sign. The loop variable is unsigned because std::isalnum is undefined for negative values
// and because the shift below must give an index from 0 to 15.
std::string formEncoded(std::string_view text) {
    std::string encoded;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '*') {
            encoded += static_cast<char>(c);
        } else {
            static constexpr char digits[] = "0123456789ABCDEF";
            encoded += '%';
            // The high four bits choose the first digit and the low four the second: a slash is
            // 0x2F, so 2 and 15 give "%2F".
            encoded += digits[c >> 4];
            encoded += digits[c & 15];
        }
    }
    return encoded;
}

// The route patterns let only digits through, so what is left to catch here is zero and a number
// too large for int, such as 99999999999. Callers treat an empty result as a row that does not
// exist and answer 404.
std::optional<int> rowNumber(const std::string& text) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number <= 0) return std::nullopt;
    return number;
}

void pageHeaders(HttpReply& reply) {
    // Everything starts forbidden and is then allowed by kind. Scripts and styles load only from
    // this server, so inline ones in a page do not run; pictures may also come from blob: and
    // data: addresses. A page that needs another source has to be allowed for here.
    reply.setHeader("Content-Security-Policy",
                    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob: data:; "
                    "connect-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    reply.setHeader("Referrer-Policy", "no-referrer");
    // Keeps browsers from storing the page files, so each load fetches them anew.
    reply.setHeader("Cache-Control", "no-store");
}

// The work behind the dashboard's routes. It holds no state but a reference to the context, whose
// writer does the reading and changing and whose reader serves the script previews. Methods that
// change something check the request first, let the writer do the change, and turn the exceptions
// they expect into 404 or 409; whatever else is thrown leaves them for answeringDatabaseFailure.
class DashboardApi {
public:
    // Only a reference is kept, so the context must outlive this object and the routes that share
    // it.
    explicit DashboardApi(DashboardContext& context) : context_(context) {}

    // Runs work that reads or writes the database; a failure of the database is answered 500
    // with its error text, which also goes to the log.
    template <typename Work>
    void answeringDatabaseFailure(HttpReply& reply, Work work) {
        // The methods catch the exceptions they have an answer for, so this sees the rest. That
        // includes failures that are not the database's, such as the runtime_error upload throws
        // when a picture cannot be stored.
        try {
            work();
        } catch (const std::exception& error) {
            // The log callback is optional and is tested before the call; the reply is written
            // either way.
            if (context_.log) context_.log(std::string("database error in the dashboard: ") + error.what());
            replyError(reply, 500, std::string("the database failed: ") + error.what());
        }
    }

    Json state() {
        // Read once, so the package list and the keys of the pictures object in this answer are
        // the same names.
        const std::vector<std::string> packages = context_.writer.packageNames();
        Json folders = Json::array();
        for (const PictureFolder& folder : dashboardFolders()) {
            const FolderUse use = useOf(folder.name);
            folders.push_back({{"name", folder.name},
                               {"label", use.label},
                               {"width", folder.width},
                               {"height", folder.height},
                               {"shownAs", use.shownAs}});
        }
        // Pictures are keyed by package and then by folder name. Starting from Json::object()
        // makes the answer {} and not null when there are no games.
        Json pictures = Json::object();
        for (const std::string& package : packages) {
            Json perFolder = Json::object();
            for (const PictureFolder& folder : dashboardFolders()) {
                perFolder[std::string(folder.name)] = pictureInfo(context_.imageRoot, folder.name, package);
            }
            pictures[package] = perFolder;
        }
        return Json{{"settings", context_.writer.rows("basicsettings")},
                    {"games", context_.writer.rows("gamesdata")},
                    {"packages", packages},
                    {"folders", folders},
                    {"pictures", pictures},
                    {"limits", {{"pictureBytes", kMaxPictureBytes}, {"pictureSide", kMaxPictureSide}}},
                    {"versions", context_.writer.versions()},
                    {"archive", context_.writer.archive()}};
    }

    // Answers with what the two game scripts would reply for one settings row. It calls the same
    // scriptReply with the context's reader and route options, and shows the path and form that
    // belong to each reply.
    void preview(const HttpRequest& request, HttpReply& reply) {
        const auto sno = rowNumber(request.matches[1]);
        std::optional<Json> row;
        for (const auto& candidate : context_.writer.rows("basicsettings")) {
            // An unusable row number matches nothing, so it ends in the same 404 as an unknown
            // one. A row without a sno reads as 0, which rowNumber never returns.
            if (sno && candidate.value("sno", 0) == *sno) row = candidate;
        }
        if (!row) {
            replyError(reply, 404, "no such settings row");
            return;
        }
        const std::string package = row->value("packageName", "");
        const auto asJson = [](const std::string& script, const std::string& form, const ScriptReply& answer) {
            return Json{{"script", script},
                        {"form", form},
                        {"status", answer.status},
                        {"contentType", answer.contentType},
                        {"body", answer.body}};
        };
        const ScriptReply settings =
            scriptReply(context_.reader, context_.routeOptions, Script::Settings, "basicsettings", package);
        // The games script is asked for the whole table, so its form has no package name and its
        // reply does not depend on the chosen row.
        const ScriptReply games = scriptReply(context_.reader, context_.routeOptions, Script::Games, "gamesdata", "");
        replyJson(reply, 200,
                  Json{{"settings", asJson("/orbel/mobile/db/getgamesettings.php",
                                           "tablename=basicsettings&packageName=" + formEncoded(package), settings)},
                       {"games", asJson("/orbel/mobile/db/getmoregames.php", "tablename=gamesdata", games)}});
    }

    // One path for both tables. The order decides which error is seen: body and row first, then
    // the fields, then the missing version. Nothing is written before save, so a refused request
    // leaves the data as it was.
    void change(std::string_view table, const SignedIn& caller, const HttpRequest& request, HttpReply& reply) {
        const auto sno = rowNumber(request.matches[1]);
        const auto body = jsonBody(request, reply);
        // For an unusable body jsonBody has already written the answer, so only the bad row number
        // is answered here. When both are wrong, the 404 is written last.
        if (!body || !sno) {
            if (!sno) replyError(reply, 404, "no such row");
            return;
        }
        // Settings are checked against the list of existing packages; the fields of a game row are
        // checked without it.
        const ValidatedChanges checked = table == "basicsettings"
                                             ? validateSettingsChanges(*body, context_.writer.packageNames())
                                             : validateGameChanges(*body);
        if (!checked.errors.empty()) {
            refuseFields(reply, checked.errors);
            return;
        }
        const auto basedOn = requireVersion(request, reply);
        if (!basedOn) return;
        // The empty restoredFrom marks a plain edit; restore passes the history row's id in its
        // place.
        save(table, *sno, checked.changes, caller, *basedOn, std::nullopt, reply);
    }

    // The shared last step of change and restore. applyChanges gets the version the edit was based
    // on and throws VersionConflict when the edit cannot be applied on top of it, which becomes
    // the 409 with both values.
    void save(std::string_view table, int sno, const std::vector<FieldChange>& changes, const SignedIn& caller,
              long long basedOn, std::optional<long long> restoredFrom, HttpReply& reply) {
        try {
            const int changed = context_.writer.applyChanges(table, sno, changes, caller.session.who, basedOn, restoredFrom);
            Json row = nullptr;
            // The row is read again after the write, so the page gets what is stored and not what
            // it sent. The new versions go along as the base for its next edit.
            for (const auto& candidate : context_.writer.rows(table)) {
                if (candidate.value("sno", 0) == sno) row = candidate;
            }
            replyJson(reply, 200, Json{{"changed", changed}, {"row", row}, {"versions", context_.writer.versions()}});
        } catch (const VersionConflict& conflict) {
            refuseConflict(reply, conflict);
        } catch (const std::out_of_range&) {
            replyError(reply, 404, "no such row");
        }
    }

    // History names a game, not a row, and each table numbers its own rows, so the number has to
    // be looked up per table. The first row with that package name wins.
    std::optional<int> snoOf(std::string_view table, const std::string& game) {
        for (const auto& row : context_.writer.rows(table)) {
            if (row.value("packageName", "") == game) return row.value("sno", 0);
        }
        return std::nullopt;
    }

    void history(const HttpRequest& request, HttpReply& reply) {
        const std::string& game = request.matches[1];
        const Json versions = context_.writer.versions();
        // A game without a version is reported as version 0 and not as an error. The fallback is
        // 0LL because value() returns the type of its default, and a plain 0 would narrow the
        // version to int.
        replyJson(reply, 200,
                  Json{{"game", game},
                       {"version", versions.value(game, 0LL)},
                       {"rows", context_.writer.history(game)}});
    }

    // Undoes one recorded change by writing its old value back as a new edit. A row that changed a
    // field from a to b writes a, even if later edits came after it. The edit goes through the
    // same validation, version check and save as one typed in the page.
    void restore(const SignedIn& caller, const HttpRequest& request, HttpReply& reply) {
        const auto id = rowNumber(request.matches[1]);
        // An unusable id becomes a null Json, so it shares the 404 with an id the history does not
        // hold.
        const Json entry = id ? context_.writer.historyRow(*id) : Json(nullptr);
        if (entry.is_null()) {
            replyError(reply, 404, "no such history row");
            return;
        }
        const auto basedOn = requireVersion(request, reply);
        if (!basedOn) return;
        const std::string game = entry["game"];
        const std::string field = entry["field"];
        const std::string value = entry["old"];
        // Picture changes are recorded as "picture " and the folder name. The prefix is 8
        // characters long, so substr(8) turns "picture icons" into "icons".
        if (field.starts_with("picture ")) {
            restorePicture(caller, game, field.substr(8), value, *basedOn, *id, reply);
            return;
        }
        // Other fields are recorded as table.column, split at the first dot.
        const auto dot = field.find('.');
        const std::string table = field.substr(0, dot);
        // The test for npos is needed: npos + 1 wraps to 0, and substr(0) would return the whole
        // field as the column.
        const std::string column = dot == std::string::npos ? "" : field.substr(dot + 1);
        // Only the two tables the dashboard edits are looked up. Any other name leaves sno empty
        // and ends in the 404 below.
        const auto sno = table == "basicsettings" || table == "gamesdata" ? snoOf(table, game) : std::nullopt;
        if (!sno) {
            replyError(reply, 404, "the game of this change is no longer listed");
            return;
        }
        // Rebuilds the body the page would have sent for this field, so that the validators can be
        // used unchanged.
        Json body = Json::object();
        if (isListField(column)) {
            Json list = Json::array();
            std::size_t at = 0;
            // Empty parts are dropped. For "a||b", at 0 finds the bar at 1 and adds "a"; at 2
            // finds the bar right there and adds nothing; at 3 finds none, so end is the size, 4,
            // and "b" is added. Then at is 5 and the loop ends. An empty value gives an empty
            // list.
            while (at <= value.size() && !value.empty()) {
                const auto end = std::min(value.find('|', at), value.size());
                if (end > at) list.push_back(value.substr(at, end - at));
                at = end + 1;
            }
            body[column] = list;
        } else {
            body[column] = value;  // whole numbers are taken as their text too
        }
        // An old value is not taken on trust: if the present rules or package list no longer allow
        // it, the answer is the field errors and nothing is written.
        const ValidatedChanges checked = table == "basicsettings"
                                             ? validateSettingsChanges(body, context_.writer.packageNames())
                                             : validateGameChanges(body);
        if (!checked.errors.empty()) {
            refuseFields(reply, checked.errors);
            return;
        }
        save(table, *sno, checked.changes, caller, *basedOn, *id, reply);
    }

    // Puts an earlier picture back from the store, where files are named by their hash. Unlike
    // field restores it does not go through save, because the change is a file and the writer's
    // replacePicture has to run the copying.
    void restorePicture(const SignedIn& caller, const std::string& game, const std::string& folderName,
                        const std::string& hash, long long basedOn, long long id, HttpReply& reply) {
        const PictureFolder* folder = folderNamed(folderName);
        const std::vector<std::string> packages = context_.writer.packageNames();
        const auto file = folder ? picturePath(context_.imageRoot, folder->name, game + ".jpg") : std::nullopt;
        // An unknown folder leaves file empty, so this one test also guards every later use of
        // folder.
        if (!file || std::find(packages.begin(), packages.end(), game) == packages.end()) {
            replyError(reply, 404, "the game of this change is no longer listed");
            return;
        }
        // An empty hash in the history means the folder had no picture for this game before the
        // change.
        if (hash.empty()) {
            refuseFields(reply, {{"picture", "there was no picture before this change, so there is none to restore"}});
            return;
        }
        try {
            context_.writer.replacePicture(game, std::string(folder->name), caller.session.who, basedOn, id, [&] {
                PictureReplacement done;
                // The picture in place must be kept before putFromStore writes over it. In the
                // other order, "before" would record the restored picture and the replaced one
                // could not be brought back.
                done.before = keepInStore(context_.pictureStore, *file);
                done.after = putFromStore(context_.pictureStore, hash, *file);
                return done;
            });
            replyJson(reply, 200, Json{{"picture", pictureInfo(context_.imageRoot, folder->name, game)},
                                       {"versions", context_.writer.versions()}});
        } catch (const VersionConflict& conflict) {
            refuseConflict(reply, conflict);
        }
    }

    // Takes a game out of service in two steps: inside archiveGame each picture is copied to the
    // store and its hash recorded, and only after archiveGame has returned are the live files
    // deleted. If archiving throws, the files are still in place.
    void removeGame(const SignedIn& caller, const HttpRequest& request, HttpReply& reply) {
        const std::string& game = request.matches[1];
        // Filled by the callback and used after it, so that deleting waits until the archive row
        // exists.
        std::vector<std::filesystem::path> live;
        try {
            const long long id = context_.writer.archiveGame(game, caller.session.who, [&] {
                Json pictures = Json::object();
                for (const PictureFolder& folder : dashboardFolders()) {
                    const auto file = picturePath(context_.imageRoot, folder.name, game + ".jpg");
                    if (!file) continue;
                    // A folder without a picture for this game gets no entry, so restoreGame will
                    // not try to bring one back.
                    if (const auto kept = keepInStore(context_.pictureStore, *file)) {
                        pictures[std::string(folder.name)] = kept->hash;
                        live.push_back(*file);
                    }
                }
                return pictures;
            });
            // The rows are archived: the host stops serving the game's pictures (kept in the store).
            std::error_code error;
            // The error_code form does not throw. The game is archived by now, so a file that
            // cannot be deleted must not turn the answer into a failure.
            for (const auto& file : live) std::filesystem::remove(file, error);
            replyJson(reply, 200, Json{{"archived", id}});
        } catch (const std::out_of_range&) {
            replyError(reply, 404, "no such game");
        } catch (const std::invalid_argument& error) {
            // The writer's own reason for refusing is passed on to the page in the message.
            replyError(reply, 409, std::string("not removed: ") + error.what());
        }
    }

    // The reverse of removeGame: the writer brings the rows back and calls in here with the
    // archived game, whose hashes say which stored picture belongs in which folder.
    void restoreGame(const SignedIn& caller, const HttpRequest& request, HttpReply& reply) {
        const auto id = rowNumber(request.matches[1]);
        if (!id) {
            replyError(reply, 404, "no such archive row");
            return;
        }
        try {
            context_.writer.restoreArchivedGame(*id, caller.session.who, [&](const ArchivedGame& archived) {
                for (const auto& [folder, hash] : archived.pictures.items()) {
                    const auto file = picturePath(context_.imageRoot, folder, archived.game + ".jpg");
                    // A folder for which no path can be made is passed over, and the rest of the
                    // game is still restored.
                    if (file) putFromStore(context_.pictureStore, hash.get<std::string>(), *file);
                }
            });
            replyJson(reply, 200, Json{{"restored", *id}});
        } catch (const std::out_of_range&) {
            replyError(reply, 404, "no such archive row");
        } catch (const std::invalid_argument& error) {
            replyError(reply, 409, std::string("not restored: ") + error.what());
        }
    }

    void log(const HttpRequest& request, HttpReply& reply) {
        // Reads a whole number from the query. A missing, malformed, negative or overflowing value
        // gives the fallback, and one that is too large gives the cap, so a bad query still gets a
        // page. "12x" also gives the fallback, although from_chars has by then put 12 into value.
        const auto number = [&](const char* name, int fallback, int most) {
            const std::string text = request.formValue(name);
            int value = fallback;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) return fallback;
            return std::min(value, most);
        };
        const LogFilter filter{request.formValue("game"), request.formValue("field"), request.formValue("who")};
        // The limit is 50 when absent, 500 when 9999 is asked for, and 1 when 0 is asked for,
        // because of the max. The offset's cap, 1 << 30, still fits an int.
        replyJson(reply, 200,
                  context_.writer.logPage(filter, number("offset", 0, 1 << 30), std::max(1, number("limit", kLogPage, kLogPageMost))));
    }

    // Checks all fields before answering, so the page can mark every wrong one at once. The writer
    // adds the game only when no errors were found.
    void addGame(const SignedIn& caller, const HttpRequest& request, HttpReply& reply) {
        const auto body = jsonBody(request, reply);
        if (!body) return;
        // items() would also walk an array, with its indexes as names, so anything but an object
        // is refused first.
        if (!body->is_object()) {
            refuseFields(reply, {{"(body)", "send a JSON object"}});
            return;
        }
        std::map<std::string, std::string> errors;
        for (const auto& [field, value] : body->items()) {
            if (field != "packageName" && field != "appStoreId") {
                errors[field] = "unknown field";
            } else if (!value.is_string()) {
                errors[field] = "text";
            }
        }
        // A missing field and one that is not text both read as empty, which leaves it to
        // packageNameError and appStoreIdError to say whether empty is allowed.
        const auto textOf = [&](const char* field) {
            return body->contains(field) && (*body)[field].is_string() ? (*body)[field].get<std::string>() : "";
        };
        const std::string package = textOf("packageName");
        const std::string appStoreId = textOf("appStoreId");
        if (!errors.contains("packageName")) {
            if (const auto error = packageNameError(package)) errors["packageName"] = *error;
        }
        if (!errors.contains("appStoreId")) {
            if (const auto error = appStoreIdError(appStoreId)) errors["appStoreId"] = *error;
        }
        if (!errors.empty()) {
            refuseFields(reply, errors);
            return;
        }
        try {
            context_.writer.addGame(package, appStoreId, caller.session.who);
            replyJson(reply, 201, Json{{"packageName", package}});
        } catch (const std::invalid_argument& error) {
            // The name passed the checks but the writer refused it. The reply names the field like
            // any other field error, and the status is set afterwards so that 409 replaces the one
            // refuseFields chose.
            refuseFields(reply, {{"packageName", error.what()}});
            reply.status = 409;
        }
    }

    // Checks the folder and game, then the picture, then the version, and only then touches a
    // file. The picture is judged by its bytes against the folder's rules, whatever type the
    // request declared.
    void upload(const SignedIn& caller, const HttpRequest& request, HttpReply& reply) {
        const PictureFolder* folder = folderNamed(request.matches[1]);
        const std::string& package = request.matches[2];
        const std::vector<std::string> packages = context_.writer.packageNames();
        // The package name becomes a file name, so picturePath may refuse it, and the game must
        // also be one the database lists.
        const auto file = folder ? picturePath(context_.imageRoot, folder->name, package + ".jpg") : std::nullopt;
        if (!folder || !file || std::find(packages.begin(), packages.end(), package) == packages.end()) {
            replyError(reply, 404, "no such folder or game");
            return;
        }
        // A view of the request's body as bytes; nothing is copied.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(request.body.data());
        const JpegCheck check = checkUpload(*folder, {bytes, request.body.size()});
        if (!check.ok) {
            refuseFields(reply, {{"picture", check.error}});
            return;
        }
        const auto basedOn = requireVersion(request, reply);
        if (!basedOn) return;
        try {
            // The writer runs the file work as part of its own change, with the version to check
            // and the hashes for the history coming from one call. The empty argument marks this
            // as an upload and not a restore.
            context_.writer.replacePicture(package, std::string(folder->name), caller.session.who, *basedOn, std::nullopt,
                                           [&] {
                                               PictureReplacement done;
                                               // Kept first, because storePicture puts the new
                                               // picture at the same path. The stored copy is what
                                               // restorePicture later returns to.
                                               done.before = keepInStore(context_.pictureStore, *file);
                                               if (const auto error = storePicture(check, *file)) {
                                                   // Throwing is how the callback tells the writer that
                                                   // there is no new picture to record. The exception
                                                   // passes the handler for conflicts below and is
                                                   // answered 500.
                                                   throw std::runtime_error(*error);
                                               }
                                               // The new picture goes to the store as well, so its
                                               // hash can be recorded and a later change can be
                                               // undone to it. The result is used without a test
                                               // because storePicture has just written the file.
                                               done.after = *keepInStore(context_.pictureStore, *file);
                                               return done;
                                           });
        } catch (const VersionConflict& conflict) {
            refuseConflict(reply, conflict);
            return;
        }
        replyJson(reply, 200, Json{{"picture", pictureInfo(context_.imageRoot, folder->name, package)},
                                   {"versions", context_.writer.versions()}});
    }

private:
    DashboardContext& context_;
};

}  // namespace

// Registers each route with its method, pattern, kind of caller, body rule and an example path
// that fits the pattern. Most handlers only pass the request on to the shared DashboardApi. The
// context is held by reference, so it must outlive the table.
void addDashboardRoutes(RouteTable& routes, DashboardContext& context) {
    // Lives as long as the routes that capture it, which live as long as the table.
    auto api = std::make_shared<DashboardApi>(context);

    // Sends the address without a slash to the one with it, because a browser resolves a page's
    // relative links against /studio/ only when the slash is there.
    routes.add({.method = "GET",
                .pattern = "/studio",
                .caller = Caller::Anyone,
                .body = {},
                .handler =
                    [](const HttpRequest&, HttpReply& reply, const SignedIn*) {
                        reply.set(302, "", "text/plain");
                        reply.setHeader("Location", "/studio/");
                    },
                .example = "/studio"});
    // Matches lower-case names with at most one extension, such as "app.js". A slash, a digit or a
    // second dot does not fit, so this pattern leaves the /studio/api/ paths alone and a name
    // cannot lead into another folder.
    routes.add({.method = "GET",
                .pattern = R"(/studio/([a-z]*(\.[a-z]+)?))",
                .caller = Caller::Anyone,
                .body = {},
                .handler =
                    [](const HttpRequest& request, HttpReply& reply, const SignedIn*) {
                        // The bare /studio/ gives an empty name, which stands for the start page.
                        const std::string name = request.matches[1].empty() ? "index.html" : request.matches[1];
                        const auto asset = dashboardAsset(name);
                        if (!asset) {
                            reply.set(404, "Not Found", "text/plain");
                            return;
                        }
                        pageHeaders(reply);
                        reply.set(200, std::string(asset->bytes), std::string(asset->contentType));
                    },
                .example = "/studio/"});
    routes.add({.method = "GET",
                .pattern = "/studio/api/state",
                .caller = Caller::Operator,
                .body = {},
                .handler =
                    [api](const HttpRequest&, HttpReply& reply, const SignedIn*) {
                        // The work runs before answeringDatabaseFailure returns, so capturing
                        // reply by reference is sound. The other handlers rely on this too.
                        api->answeringDatabaseFailure(reply, [&] { replyJson(reply, 200, api->state()); });
                    },
                .example = "/studio/api/state"});
    routes.add({.method = "GET",
                .pattern = R"(/studio/api/preview/(\d+))",
                .caller = Caller::Operator,
                .body = {},
                .handler =
                    [api](const HttpRequest& request, HttpReply& reply, const SignedIn*) {
                        api->answeringDatabaseFailure(reply, [&] { api->preview(request, reply); });
                    },
                .example = "/studio/api/preview/1"});
    routes.add({.method = "POST",
                .pattern = R"(/studio/api/settings/(\d+))",
                .caller = Caller::Change,
                .body = kJsonBody,
                .handler =
                    [api](const HttpRequest& request, HttpReply& reply, const SignedIn* caller) {
                        // The caller pointer is used without a test here and in the other Change
                        // routes, so the table must pass a signed-in caller to them. The table
                        // name is fixed by the route and never comes from the request.
                        api->answeringDatabaseFailure(reply, [&] { api->change("basicsettings", *caller, request, reply); });
                    },
                .example = "/studio/api/settings/1"});
    routes.add({.method = "POST",
                .pattern = R"(/studio/api/games/(\d+))",
                .caller = Caller::Change,
                .body = kJsonBody,
                .handler =
                    [api](const HttpRequest& request, HttpReply& reply, const SignedIn* caller) {
                        api->answeringDatabaseFailure(reply, [&] { api->change("gamesdata", *caller, request, reply); });
                    },
                .example = "/studio/api/games/1"});
    // The same path as the route above but without a row number: this one adds a game, that one
    // edits a row.
    routes.add({.method = "POST",
                .pattern = "/studio/api/games",
                .caller = Caller::Change,
                .body = kJsonBody,
                .handler =
                    [api](const HttpRequest& request, HttpReply& reply, const SignedIn* caller) {
                        api->answeringDatabaseFailure(reply, [&] { api->addGame(*caller, request, reply); });
                    },
                .example = "/studio/api/games"});
    // The name may hold letters, digits, underscores and dots but no slash. It need not be a
    // listed game, so the history of a removed one can still be asked for.
    routes.add({.method = "GET",
                .pattern = R"(/studio/api/history/([A-Za-z0-9_.]+))",
                .caller = Caller::Operator,
                .body = {},
                .handler =
                    [api](const HttpRequest& request, HttpReply& reply, const SignedIn*) {
                        api->answeringDatabaseFailure(reply, [&] { api->history(request, reply); });
                    },
                .example = "/studio/api/history/com.orbel.stackrush"});
    routes.add({.method = "POST",
                .pattern = R"(/studio/api/history/(\d+)/restore)",
                .caller = Caller::Change,
                .body = kJsonBody,
                .handler =
                    [api](const HttpRequest& request, HttpReply& reply, const SignedIn* caller) {
                        api->answeringDatabaseFailure(reply, [&] { api->restore(*caller, request, reply); });
                    },
                .example = "/studio/api/history/1/restore"});
    // Removing is a POST with the game in the path. The reply gives the archive id, which the
    // archive restore route below takes as its number.
    routes.add({.method = "POST",
                .pattern = R"(/studio/api/remove/([A-Za-z0-9_.]+))",
                .caller = Caller::Change,
                .body = kJsonBody,
                .handler =
                    [api](const HttpRequest& request, HttpReply& reply, const SignedIn* caller) {
                        api->answeringDatabaseFailure(reply, [&] { api->removeGame(*caller, request, reply); });
                    },
                .example = "/studio/api/remove/com.orbel.stackrush"});
    routes.add({.method = "POST",
                .pattern = R"(/studio/api/archive/(\d+)/restore)",
                .caller = Caller::Change,
                .body = kJsonBody,
                .handler =
                    [api](const HttpRequest& request, HttpReply& reply, const SignedIn* caller) {
                        api->answeringDatabaseFailure(reply, [&] { api->restoreGame(*caller, request, reply); });
                    },
                .example = "/studio/api/archive/1/restore"});
    // Serves stored pictures by hash, so the page can show earlier ones from the history. The
    // database is not involved, so the handler captures the context itself and goes without
    // answeringDatabaseFailure.
    routes.add({.method = "GET",
                .pattern = R"(/studio/api/stored/([0-9a-f]{64})\.jpg)",
                .caller = Caller::Operator,
                .body = {},
                .handler =
                    [&context](const HttpRequest& request, HttpReply& reply, const SignedIn*) {
                        // Named by its hash, so the name is 64 hex digits and nothing else.
                        std::string bytes = readWholeFile(storedPicturePath(context.pictureStore, request.matches[1]));
                        // A missing file and an empty one look the same here, and both are
                        // answered 404.
                        if (bytes.empty()) {
                            reply.set(404, "Not Found", "text/plain");
                            return;
                        }
                        reply.set(200, std::move(bytes), "image/jpeg");
                    },
                .example = "/studio/api/stored/" + std::string(64, '0') + ".jpg"});
    routes.add({.method = "GET",
                .pattern = "/studio/api/log",
                .caller = Caller::Operator,
                .body = {},
                .handler =
                    [api](const HttpRequest& request, HttpReply& reply, const SignedIn*) {
                        api->answeringDatabaseFailure(reply, [&] { api->log(request, reply); });
                    },
                .example = "/studio/api/log"});
    // The first group is the folder and the second the game, in the order upload reads them. This
    // is the one route that takes a JPEG body, with the picture size limit in place of the JSON
    // one.
    routes.add({.method = "PUT",
                .pattern = R"(/studio/api/pictures/([a-z]+)/([A-Za-z0-9_.]+))",
                .caller = Caller::Change,
                .body = kPictureBody,
                .handler =
                    [api](const HttpRequest& request, HttpReply& reply, const SignedIn* caller) {
                        api->answeringDatabaseFailure(reply, [&] { api->upload(*caller, request, reply); });
                    },
                .example = "/studio/api/pictures/icons/com.orbel.stackrush"});
}

}  // namespace studio
