// Dashboard routes: page files, login and logout, the state of every game, validated changes in
// one transaction each, picture uploads checked by decoding, and the scripts' replies.
#include "studio_dashboard.h"

#include <sys/stat.h>

#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "dashboard_assets.h"
#include "demo_games.h"
#include "jpeg_check.h"
#include "settings_validation.h"
#include "studio_database.h"

namespace studio {

namespace {

using Json = nlohmann::ordered_json;

// The trailing slash matters: route names are appended directly, and dashboardBodyRule uses the
// same text as a path prefix.
constexpr std::string_view kApi = "/studio/api/";
constexpr std::string_view kSessionCookie = "studio_session";
constexpr std::size_t kMaxJsonBytes = 64 * 1024;
// Limit in pixels given to checkJpeg for stored and uploaded pictures alike; state() also sends it
// to the page, as pictureSide.
constexpr int kMaxPictureSide = 4096;
constexpr std::string_view kImagePath = "/mobilegames/datagames/imgads/";

// How the game shows the pictures of each folder; the dashboard states it beside the upload.
struct FolderUse {
    std::string_view label;
    std::string_view shownAs;
};

// Names not listed fall through to the more-games wording, so a new entry in kPictureFolders needs
// its own line here to be described correctly.
FolderUse useOf(std::string_view folder) {
    if (folder == "bigadlandscape") return {"Big picture, landscape", "full screen at start-up on a landscape screen"};
    if (folder == "bigadportrait") return {"Big picture, portrait", "full screen at start-up on a portrait screen"};
    if (folder == "icons") return {"Small icon", "the small promotional icon"};
    return {"More-games icon", "one tile of the more-games list"};
}

// The pointer refers to the entry in kPictureFolders itself, so there is nothing to free. Null
// means that no folder has this name, and upload answers that with 404.
const PictureFolder* folderNamed(std::string_view name) {
    for (const PictureFolder& folder : kPictureFolders) {
        if (folder.name == name) return &folder;
    }
    return nullptr;
}

void reply(httplib::Response& response, int status, const Json& body) {
    response.status = status;
    // With the default handler, dump throws on text that is not valid UTF-8. The replace handler
    // writes a substitute character instead, so a stray byte in a stored value or an error message
    // does not cost the whole reply.
    response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

void fail(httplib::Response& response, int status, const std::string& message) {
    reply(response, status, Json{{"error", message}});
}

// Sends status 400 with a message per field. Callers that need another status, such as login with
// 401 and addGame with 409, set it after this call, because the reply here would overwrite an
// earlier one.
void refuseFields(httplib::Response& response, const std::map<std::string, std::string>& errors) {
    Json fields = Json::object();
    for (const auto& [field, message] : errors) fields[field] = message;
    reply(response, 400, Json{{"error", "nothing was changed"}, {"errors", fields}});
}

// Returns the first cookie with this name, or empty text when there is none. In "a=1;
// studio_session=abc" the first pass takes "a=1", the second takes " studio_session=abc", drops
// the leading space and returns abc.
std::string cookieValue(const httplib::Request& request, std::string_view name) {
    const auto count = request.get_header_value_count("Cookie");
    for (std::size_t i = 0; i < count; ++i) {
        const std::string header = request.get_header_value("Cookie", i);
        std::size_t at = 0;
        while (at < header.size()) {
            std::size_t end = header.find(';', at);
            if (end == std::string::npos) end = header.size();
            std::string_view pair(header.data() + at, end - at);
            while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
            // The test for "=" right after the name keeps a longer name, such as studio_session2,
            // from matching.
            if (pair.starts_with(name) && pair.size() > name.size() && pair[name.size()] == '=') {
                return std::string(pair.substr(name.size() + 1));
            }
            at = end + 1;
        }
    }
    return {};
}

// Login and logout both build the cookie here so that name and path agree; a browser replaces a
// cookie only when they do. An empty value with a Max-Age of 0 makes the browser drop it.
std::string sessionCookie(const std::string& value, long maxAgeSeconds) {
    return std::string(kSessionCookie) + "=" + value + "; Path=/studio/; HttpOnly; SameSite=Strict; Max-Age=" +
           std::to_string(maxAgeSeconds);
}

// Works byte by byte: "/" is 0x2F, so its high half gives 2 and its low half F, written as %2F. A
// space becomes %20 and not "+". The unsigned char matters, as isalnum must not be given a
// negative value.
std::string formEncoded(std::string_view text) {
    std::string encoded;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '*') {
            encoded += static_cast<char>(c);
        } else {
            static constexpr char digits[] = "0123456789ABCDEF";
            encoded += '%';
            encoded += digits[c >> 4];
            encoded += digits[c & 15];
        }
    }
    return encoded;
}

// The routes already admit digits only, but not a bounded count of them: 99999999999 overflows
// int, from_chars reports an error and the result is none. Zero is refused as well, so a row
// number is at least 1.
std::optional<int> rowNumber(const std::string& text) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number <= 0) return std::nullopt;
    return number;
}

// When this returns none, the 400 reply is already written and the caller just returns. Valid JSON
// of the wrong kind, such as null or a list, still comes back as a value, so callers check the
// kind themselves.
std::optional<Json> jsonBody(const httplib::Request& request, httplib::Response& response) {
    try {
        return Json::parse(request.body);
    } catch (const nlohmann::json::exception&) {
        refuseFields(response, {{"(body)", "not JSON"}});
        return std::nullopt;
    }
}

// A file that cannot be opened reads as empty text, not as an exception.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The picture of `package` in `folder` as the dashboard shows it, or null when there is none.
Json pictureInfo(const std::filesystem::path& imageRoot, std::string_view folder, const std::string& package) {
    const auto file = picturePath(imageRoot, folder, package + ".jpg");
    // Passing an error code selects the overload that does not throw, so a path that cannot be
    // examined counts as no picture.
    std::error_code error;
    if (!file || !std::filesystem::is_regular_file(*file, error)) return nullptr;
    const std::string bytes = readFile(*file);
    // The file is read and checked anew on each call. A damaged picture is still listed, with
    // decodes set to false, instead of being reported as absent.
    const JpegCheck check =
        checkJpeg({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, kMaxPictureSide);
    struct stat info {};
    ::stat(file->c_str(), &info);
    // The modification time in the v parameter gives a replaced picture a new address, so a
    // browser that cached the old one fetches again.
    return Json{{"url", std::string(kImagePath) + std::string(folder) + "/" + package + ".jpg?v=" +
                            std::to_string(info.st_mtim.tv_sec) + std::to_string(info.st_mtim.tv_nsec)},
                {"width", check.width},
                {"height", check.height},
                {"bytes", bytes.size()},
                {"decodes", check.ok}};
}

std::string pictureSummary(const Json& info) {
    if (info.is_null()) return "none";
    return std::to_string(info["width"].get<int>()) + "x" + std::to_string(info["height"].get<int>()) + ", " +
           std::to_string(info["bytes"].get<std::size_t>()) + " bytes";
}

// Why a decoded picture does not fit `folder`, or none: no smaller than half the size the game
// shows it at, and the same shape within a fifth.
std::optional<std::string> pictureSizeError(const PictureFolder& folder, int width, int height) {
    const std::string shown = std::to_string(folder.width) + "x" + std::to_string(folder.height);
    // Doubling the given side avoids rounding: for a folder shown at 1024x500, a width of 512
    // passes because 1024 is not below 1024, and a height of 249 fails because 498 is below 500.
    if (width * 2 < folder.width || height * 2 < folder.height) {
        return "the picture is " + std::to_string(width) + "x" + std::to_string(height) + "; the game shows it at " +
               shown + ", so send at least " + std::to_string(folder.width / 2) + "x" +
               std::to_string(folder.height / 2);
    }
    const double wanted = static_cast<double>(folder.width) / folder.height;
    const double given = static_cast<double>(width) / height;
    // For 1024x500 the wanted ratio is 2.048, so ratios from about 1.71 to 2.46 pass: 1000x500
    // gives 2.0 and fits, 1000x1000 gives 1.0 and does not. The size check above has already
    // turned away a height of 0, so the division is sound.
    if (given > wanted * 1.2 || given < wanted / 1.2) {
        return "the picture is " + std::to_string(width) + "x" + std::to_string(height) +
               "; the game shows it at " + shown + ", so it needs about that shape";
    }
    return std::nullopt;
}

}  // namespace

// Holds the route handlers and a reference to the context they share. Apart from the page files
// and login, a handler first calls signedIn or mayChange, which write the refusal themselves. The
// handlers for state, previews and changes then do their work inside guarded, which turns
// exceptions into a reply.
class Dashboard {
public:
    explicit Dashboard(DashboardContext& context) : context_(context) {}

    // The handlers capture this object's address, so it has to live as long as the server may call
    // them. A route pattern must match the whole path, which is why "games" and "games/12" can be
    // separate routes.
    void install(httplib::Server& server) {
        // The session cookie has the path /studio/, which does not cover /studio without the
        // slash, so visitors are moved to the longer form.
        server.Get("/studio", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/studio/");
        });
        // The pattern admits one lower-case name with an optional extension, such as app.js, and
        // no further slash, so it cannot catch the paths under /studio/api/.
        server.Get(R"(/studio/([a-z]*(\.[a-z]+)?))", [](const httplib::Request& request, httplib::Response& response) {
            std::string name = request.matches[1].str();
            if (name.empty()) name = "index.html";
            const auto asset = dashboardAsset(name);
            if (!asset) {
                response.status = 404;
                return;
            }
            pageHeaders(response);
            response.set_content(std::string(asset->bytes), std::string(asset->contentType));
        });
        // Gives a reloaded page its CSRF token again. Without it the page could still read the
        // state, but mayChange would refuse its changes.
        server.Get(std::string(kApi) + "session", [this](const httplib::Request& request, httplib::Response& response) {
            const auto caller = signedIn(request, response);
            if (caller) reply(response, 200, Json{{"who", caller->second.who}, {"csrf", caller->second.csrfToken}});
        });
        // The one POST route without mayChange, since there is no session and no CSRF token before
        // login.
        server.Post(std::string(kApi) + "login",
                    [this](const httplib::Request& request, httplib::Response& response) { login(request, response); });
        // Goes through mayChange like any other change, so another site cannot sign the operator
        // out. The session ends on the server first; the empty cookie then clears the browser's
        // copy.
        server.Post(std::string(kApi) + "logout", [this](const httplib::Request& request, httplib::Response& response) {
            const auto caller = mayChange(request, response);
            if (!caller) return;
            context_.access.logout(caller->first);
            response.set_header("Set-Cookie", sessionCookie("", 0));
            reply(response, 200, Json{{"ok", true}});
        });
        server.Get(std::string(kApi) + "state", [this](const httplib::Request& request, httplib::Response& response) {
            if (signedIn(request, response)) guarded(response, [&] { reply(response, 200, state()); });
        });
        server.Get(std::string(kApi) + R"(preview/(\d+))",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       if (signedIn(request, response)) guarded(response, [&] { preview(request, response); });
                   });
        server.Post(std::string(kApi) + R"(settings/(\d+))",
                    [this](const httplib::Request& request, httplib::Response& response) {
                        const auto caller = mayChange(request, response);
                        if (caller) guarded(response, [&] { change("basicsettings", *caller, request, response); });
                    });
        server.Post(std::string(kApi) + R"(games/(\d+))",
                    [this](const httplib::Request& request, httplib::Response& response) {
                        const auto caller = mayChange(request, response);
                        if (caller) guarded(response, [&] { change("gamesdata", *caller, request, response); });
                    });
        server.Post(std::string(kApi) + "games", [this](const httplib::Request& request, httplib::Response& response) {
            const auto caller = mayChange(request, response);
            if (caller) guarded(response, [&] { addGame(*caller, request, response); });
        });
        server.Put(std::string(kApi) + R"(pictures/([a-z]+)/([A-Za-z0-9_.]+))",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       const auto caller = mayChange(request, response);
                       if (caller) guarded(response, [&] { upload(*caller, request, response); });
                   });
    }

private:
    using Caller = std::pair<std::string, OperatorSession>;

    // The policy starts from 'none' and opens single kinds of source: scripts and styles come from
    // this server alone, so inline ones do not run, and pictures may also be blob: or data:
    // addresses. A page that needs another source needs a change here.
    static void pageHeaders(httplib::Response& response) {
        response.set_header("Content-Security-Policy",
                            "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob: data:; "
                            "connect-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("Referrer-Policy", "no-referrer");
        response.set_header("Cache-Control", "no-store");
    }

    // Runs the work at once, which is why the callers' lambdas may capture by reference.
    // Exceptions with a more exact answer, such as out_of_range in change, have to be caught
    // inside the work, because here they all become 500.
    template <typename Work>
    static void guarded(httplib::Response& response, Work work) {
        try {
            work();
        } catch (const std::exception& error) {
            fail(response, 500, std::string("the database failed: ") + error.what());
        }
    }

    // Returns the session's id with its data, as logout needs the id. On none the 401 reply is
    // already written, so callers must return without writing another.
    std::optional<Caller> signedIn(const httplib::Request& request, httplib::Response& response) {
        response.set_header("Cache-Control", "no-store");
        const std::string id = cookieValue(request, kSessionCookie);
        auto session = id.empty() ? std::nullopt : context_.access.session(id);
        if (!session) {
            fail(response, 401, "log in first");
            return std::nullopt;
        }
        return Caller{id, *session};
    }

    // A change needs a session, the session's CSRF token in X-CSRF-Token, and, when the browser
    // names one, an Origin of this very server.
    std::optional<Caller> mayChange(const httplib::Request& request, httplib::Response& response) {
        auto caller = signedIn(request, response);
        if (!caller) return std::nullopt;
        if (request.has_header("Origin") && request.get_header_value("Origin") !=
                                                "http://" + request.get_header_value("Host")) {
            fail(response, 403, "this change comes from another site");
            return std::nullopt;
        }
        // A missing header reads as empty text and is refused like a wrong token.
        if (!OperatorAccess::sameSecret(request.get_header_value("X-CSRF-Token"), caller->second.csrfToken)) {
            fail(response, 403, "the request lacks this session's CSRF token; reload the page");
            return std::nullopt;
        }
        return caller;
    }

    // Checks the form of the request before asking context_.access, so a missing token or a bad
    // name gets its message without a login attempt being made.
    void login(const httplib::Request& request, httplib::Response& response) {
        response.set_header("Cache-Control", "no-store");
        const auto body = jsonBody(request, response);
        if (!body) return;
        if (!body->is_object() || !body->contains("token") || !(*body)["token"].is_string()) {
            refuseFields(response, {{"token", "enter the operator token"}});
            return;
        }
        std::string who = body->contains("name") && (*body)["name"].is_string() ? (*body)["name"].get<std::string>() : "";
        while (!who.empty() && who.back() == ' ') who.pop_back();
        while (!who.empty() && who.front() == ' ') who.erase(who.begin());
        // The cast to unsigned lets bytes above 0x7f through, so names in UTF-8 pass while control
        // characters such as line breaks are refused.
        const bool printableName = std::all_of(who.begin(), who.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
        });
        if (who.empty() || who.size() > 40 || !printableName) {
            refuseFields(response, {{"name", "your name for the change log, 1 to 40 characters"}});
            return;
        }
        std::string sessionId;
        switch (context_.access.login((*body)["token"].get<std::string>(), who, request.remote_addr, sessionId)) {
            case OperatorAccess::LoginResult::Ok:
                break;
            case OperatorAccess::LoginResult::WrongToken:
                refuseFields(response, {{"token", "this is not the operator token"}});
                // Has to follow refuseFields, which sets 400.
                response.status = 401;
                return;
            case OperatorAccess::LoginResult::TooManyAttempts:
                fail(response, 429, "too many failed logins from this address; wait a minute");
                return;
        }
        // login hands back just the session id, so the session is looked up once more for the CSRF
        // token that the page must send with its changes.
        const auto session = context_.access.session(sessionId);
        response.set_header("Set-Cookie",
                            sessionCookie(sessionId, std::chrono::duration_cast<std::chrono::seconds>(
                                                         OperatorAccess::kSessionLifetime)
                                                         .count()));
        reply(response, 200, Json{{"who", who}, {"csrf", session ? session->csrfToken : ""}});
    }

    // Builds the page's whole picture of the studio in one reply. Pictures are keyed by package
    // and then by folder, with null where a game has none. As pictureInfo reads and checks each
    // file, the cost grows with games times folders.
    Json state() {
        const std::vector<std::string> packages = context_.writer.packageNames();
        Json folders = Json::array();
        for (const PictureFolder& folder : kPictureFolders) {
            const FolderUse use = useOf(folder.name);
            folders.push_back({{"name", folder.name},
                               {"label", use.label},
                               {"width", folder.width},
                               {"height", folder.height},
                               {"shownAs", use.shownAs}});
        }
        Json pictures = Json::object();
        for (const std::string& package : packages) {
            Json perFolder = Json::object();
            for (const PictureFolder& folder : kPictureFolders) {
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
                    {"audit", context_.writer.audit(100)}};
    }

    // A row without sno reads as 0, which cannot match, because rowNumber gives only positive
    // numbers.
    std::optional<Json> settingsRow(int sno) {
        for (const auto& row : context_.writer.rows("basicsettings")) {
            if (row.value("sno", 0) == sno) return row;
        }
        return std::nullopt;
    }

    // Finds the row through the writer but takes the answers from scriptReply with the reader and
    // the route options. The page therefore sees the scripts' own status, type and body for this
    // package, not the row formatted a second time.
    void preview(const httplib::Request& request, httplib::Response& response) {
        const auto sno = rowNumber(request.matches[1].str());
        const auto row = sno ? settingsRow(*sno) : std::nullopt;
        if (!row) {
            fail(response, 404, "no such settings row");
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
        const ScriptReply games = scriptReply(context_.reader, context_.routeOptions, Script::Games, "gamesdata", "");
        reply(response, 200,
              Json{{"settings", asJson("/orbel/mobile/db/getgamesettings.php",
                                       "tablename=basicsettings&packageName=" + formEncoded(package), settings)},
                   {"games", asJson("/orbel/mobile/db/getmoregames.php", "tablename=gamesdata", games)}});
    }

    // Serves both tables: the name picks the validator here and the rows to write and read below.
    // Validation comes before any write, so a refused request leaves the table alone.
    void change(std::string_view table, const Caller& caller, const httplib::Request& request,
                httplib::Response& response) {
        const auto sno = rowNumber(request.matches[1].str());
        const auto body = jsonBody(request, response);
        if (!body || !sno) {
            // jsonBody may already have written its 400; when the row number is bad too, this 404
            // replaces it.
            if (!sno) fail(response, 404, "no such row");
            return;
        }
        const ValidatedChanges checked = table == "basicsettings"
                                             ? validateSettingsChanges(*body, context_.writer.packageNames())
                                             : validateGameChanges(*body);
        if (!checked.errors.empty()) {
            refuseFields(response, checked.errors);
            return;
        }
        try {
            const int changed = context_.writer.applyChanges(table, *sno, checked.changes, caller.second.who);
            // Read again after the write, so the page gets the row as stored and not as sent. It
            // stays null if the row is not found.
            Json row = nullptr;
            for (const auto& candidate : context_.writer.rows(table)) {
                if (candidate.value("sno", 0) == *sno) row = candidate;
            }
            reply(response, 200, Json{{"changed", changed}, {"row", row}});
        } catch (const std::out_of_range&) {
            fail(response, 404, "no such row");
        }
    }

    // Gathers the errors of all fields before answering, and calls the writer only when there are
    // none.
    void addGame(const Caller& caller, const httplib::Request& request, httplib::Response& response) {
        const auto body = jsonBody(request, response);
        if (!body) return;
        if (!body->is_object()) {
            refuseFields(response, {{"(body)", "send a JSON object"}});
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
        // A missing field and one of the wrong type both give empty text. For packageName that is
        // an error; for appStoreId it is allowed, which makes that field optional.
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
            refuseFields(response, errors);
            return;
        }
        try {
            context_.writer.addGame(package, appStoreId, caller.second.who);
            reply(response, 201, Json{{"packageName", package}});
        } catch (const std::invalid_argument& error) {
            // An invalid_argument from the writer is shown beside the package name. The status
            // changes to 409 afterwards, since refuseFields sets 400.
            refuseFields(response, {{"packageName", error.what()}});
            response.status = 409;
        }
    }

    // Goes from name to content to storage: folder and game must exist, the body must decode as a
    // JPEG, its size must suit the folder, and only then is the disk touched.
    void upload(const Caller& caller, const httplib::Request& request, httplib::Response& response) {
        const PictureFolder* folder = folderNamed(request.matches[1].str());
        const std::string package = request.matches[2].str();
        const std::vector<std::string> packages = context_.writer.packageNames();
        const auto file = folder ? picturePath(context_.imageRoot, folder->name, package + ".jpg") : std::nullopt;
        // The route's pattern checks just the characters of the name. Requiring a known package as
        // well keeps files from being stored for games that are not in the list.
        if (!folder || !file || std::find(packages.begin(), packages.end(), package) == packages.end()) {
            fail(response, 404, "no such folder or game");
            return;
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(request.body.data());
        const JpegCheck check = checkJpeg({bytes, request.body.size()}, kMaxPictureSide);
        if (!check.ok) {
            refuseFields(response, {{"picture", check.error}});
            return;
        }
        if (const auto error = pictureSizeError(*folder, check.width, check.height)) {
            refuseFields(response, {{"picture", *error}});
            return;
        }
        // Has to be read before the rename, which replaces the old file; the audit entry needs its
        // size afterwards.
        const Json before = pictureInfo(context_.imageRoot, folder->name, package);
        // Written beside its place and renamed over it, so the image host never serves half a file.
        std::filesystem::create_directories(file->parent_path());
        // Lies in the target's own folder because a rename cannot cross file systems. The random
        // part keeps two uploads at the same moment from writing to one temporary file.
        const auto temporary = file->parent_path() / (".upload-" + OperatorAccess::randomHex(8));
        {
            std::ofstream out(temporary, std::ios::binary);
            out.write(request.body.data(), static_cast<std::streamsize>(request.body.size()));
            if (!out.good()) {
                std::filesystem::remove(temporary);
                fail(response, 500, "cannot store the picture");
                return;
            }
        }
        // The block above has ended, so the stream is closed and its buffered bytes are written
        // out before the file takes its final name.
        std::filesystem::rename(temporary, *file);
        const Json after = pictureInfo(context_.imageRoot, folder->name, package);
        // Recorded after the rename, so an upload that fails earlier leaves no entry. The two
        // values read like "512x512, 40960 bytes", or "none" for a first picture.
        context_.writer.recordAudit(caller.second.who, package, "picture " + std::string(folder->name),
                                    pictureSummary(before), pictureSummary(after));
        reply(response, 200, Json{{"picture", after}});
    }

    // Not owned: the context must outlive this object.
    DashboardContext& context_;
};

// Picks the body limit and content type by method and path. The PUT of a picture is tested first
// and gets the picture limit with image/jpeg; a POST under the API path, login included, gets 64
// KiB of JSON. Other requests get the default rule.
BodyRule dashboardBodyRule(const httplib::Request& request) {
    if (!request.path.starts_with(kApi)) return {};
    if (request.method == "PUT" && request.path.starts_with(std::string(kApi) + "pictures/")) {
        return {.maxBytes = kMaxPictureBytes, .contentTypes = {"image/jpeg"}};
    }
    if (request.method == "POST") return {.maxBytes = kMaxJsonBytes, .contentTypes = {"application/json"}};
    return {};
}

// The caller must keep the returned pointer for as long as the server handles requests, since the
// installed routes point into the object. The deleter is a plain function made here, where the
// class is defined, so a holder can destroy the object without seeing that definition.
std::unique_ptr<Dashboard, void (*)(Dashboard*)> installDashboard(httplib::Server& server, DashboardContext& context) {
    std::unique_ptr<Dashboard, void (*)(Dashboard*)> dashboard(new Dashboard(context),
                                                              [](Dashboard* routes) { delete routes; });
    dashboard->install(server);
    return dashboard;
}

}  // namespace studio
