// Dashboard routes: page files, the state of every game, validated changes, new games, picture
// uploads checked by decoding, and the scripts' replies.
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

const BodyRule kJsonBody{.maxBytes = 64 * 1024, .contentTypes = {"application/json"}};
const BodyRule kPictureBody{.maxBytes = kMaxPictureBytes, .contentTypes = {"image/jpeg"}};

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

std::optional<int> rowNumber(const std::string& text) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number <= 0) return std::nullopt;
    return number;
}

void pageHeaders(HttpReply& reply) {
    reply.setHeader("Content-Security-Policy",
                    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob: data:; "
                    "connect-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    reply.setHeader("Referrer-Policy", "no-referrer");
    reply.setHeader("Cache-Control", "no-store");
}

class DashboardApi {
public:
    explicit DashboardApi(DashboardContext& context) : context_(context) {}

    // Runs work that reads or writes the database; a failure of the database is answered 500
    // with its error text, which also goes to the log.
    template <typename Work>
    void answeringDatabaseFailure(HttpReply& reply, Work work) {
        try {
            work();
        } catch (const std::exception& error) {
            if (context_.log) context_.log(std::string("database error in the dashboard: ") + error.what());
            replyError(reply, 500, std::string("the database failed: ") + error.what());
        }
    }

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

    void preview(const HttpRequest& request, HttpReply& reply) {
        const auto sno = rowNumber(request.matches[1]);
        std::optional<Json> row;
        for (const auto& candidate : context_.writer.rows("basicsettings")) {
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
        const ScriptReply games = scriptReply(context_.reader, context_.routeOptions, Script::Games, "gamesdata", "");
        replyJson(reply, 200,
                  Json{{"settings", asJson("/orbel/mobile/db/getgamesettings.php",
                                           "tablename=basicsettings&packageName=" + formEncoded(package), settings)},
                       {"games", asJson("/orbel/mobile/db/getmoregames.php", "tablename=gamesdata", games)}});
    }

    void change(std::string_view table, const SignedIn& caller, const HttpRequest& request, HttpReply& reply) {
        const auto sno = rowNumber(request.matches[1]);
        const auto body = jsonBody(request, reply);
        if (!body || !sno) {
            if (!sno) replyError(reply, 404, "no such row");
            return;
        }
        const ValidatedChanges checked = table == "basicsettings"
                                             ? validateSettingsChanges(*body, context_.writer.packageNames())
                                             : validateGameChanges(*body);
        if (!checked.errors.empty()) {
            refuseFields(reply, checked.errors);
            return;
        }
        try {
            const int changed = context_.writer.applyChanges(table, *sno, checked.changes, caller.session.who);
            Json row = nullptr;
            for (const auto& candidate : context_.writer.rows(table)) {
                if (candidate.value("sno", 0) == *sno) row = candidate;
            }
            replyJson(reply, 200, Json{{"changed", changed}, {"row", row}});
        } catch (const std::out_of_range&) {
            replyError(reply, 404, "no such row");
        }
    }

    void addGame(const SignedIn& caller, const HttpRequest& request, HttpReply& reply) {
        const auto body = jsonBody(request, reply);
        if (!body) return;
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
            refuseFields(reply, {{"packageName", error.what()}});
            reply.status = 409;
        }
    }

    void upload(const SignedIn& caller, const HttpRequest& request, HttpReply& reply) {
        const PictureFolder* folder = folderNamed(request.matches[1]);
        const std::string& package = request.matches[2];
        const std::vector<std::string> packages = context_.writer.packageNames();
        const auto file = folder ? picturePath(context_.imageRoot, folder->name, package + ".jpg") : std::nullopt;
        if (!folder || !file || std::find(packages.begin(), packages.end(), package) == packages.end()) {
            replyError(reply, 404, "no such folder or game");
            return;
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(request.body.data());
        const JpegCheck check = checkJpeg({bytes, request.body.size()}, kMaxPictureSide, true);
        if (!check.ok) {
            refuseFields(reply, {{"picture", check.error}});
            return;
        }
        if (const auto error = pictureSizeError(*folder, check.width, check.height)) {
            refuseFields(reply, {{"picture", *error}});
            return;
        }
        const Json before = pictureInfo(context_.imageRoot, folder->name, package);
        if (const auto error = storePicture(check, *file)) {
            replyError(reply, 500, *error);
            return;
        }
        const Json after = pictureInfo(context_.imageRoot, folder->name, package);
        context_.writer.recordAudit(caller.session.who, package, "picture " + std::string(folder->name),
                                    pictureSummary(before), pictureSummary(after));
        replyJson(reply, 200, Json{{"picture", after}});
    }

private:
    DashboardContext& context_;
};

}  // namespace

void addDashboardRoutes(RouteTable& routes, DashboardContext& context) {
    // Lives as long as the routes that capture it, which live as long as the table.
    auto api = std::make_shared<DashboardApi>(context);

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
    routes.add({.method = "GET",
                .pattern = R"(/studio/([a-z]*(\.[a-z]+)?))",
                .caller = Caller::Anyone,
                .body = {},
                .handler =
                    [](const HttpRequest& request, HttpReply& reply, const SignedIn*) {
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
    routes.add({.method = "POST",
                .pattern = "/studio/api/games",
                .caller = Caller::Change,
                .body = kJsonBody,
                .handler =
                    [api](const HttpRequest& request, HttpReply& reply, const SignedIn* caller) {
                        api->answeringDatabaseFailure(reply, [&] { api->addGame(*caller, request, reply); });
                    },
                .example = "/studio/api/games"});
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
