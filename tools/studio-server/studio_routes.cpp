// The game's routes: the scripts answer from their own table only, the picture host serves
// plain names in its folders.
#include "studio_routes.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "demo_games.h"
#include "studio_database.h"

namespace studio {

namespace {

constexpr std::string_view kNotFound = "Not Found";
// The game's forms hold a table name and a package identifier: a few hundred bytes at most.
constexpr std::size_t kFormBodyLimit = 16 * 1024;
const BodyRule kFormBody{.maxBytes = kFormBodyLimit, .contentTypes = {"application/x-www-form-urlencoded"}};

}  // namespace

std::string printable(std::string_view text) {
    std::string result;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            result += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            result += escaped;
        }
    }
    return result;
}

std::string requestLogLine(const HttpRequest& request, const HttpReply& reply) {
    std::string line = request.remoteAddress;
    line.append(" ").append(request.method).append(" ").append(printable(request.path));
    for (const char* name : {"tablename", "packageName"}) {
        if (!request.hasFormValue(name)) continue;
        line.append(" ").append(name).append("=\"").append(printable(request.formValue(name))).append("\"");
    }
    line.append(" -> ").append(std::to_string(reply.status));
    line.append(" (").append(std::to_string(reply.body.size())).append(" bytes)");
    return line;
}

std::optional<std::filesystem::path> picturePath(const std::filesystem::path& imageRoot, std::string_view folder,
                                                 std::string_view fileName) {
    const bool servedFolder = folder == kMenuAdFolder.name ||
                              std::any_of(kPictureFolders.begin(), kPictureFolders.end(),
                                          [&](const PictureFolder& served) { return served.name == folder; });
    if (!servedFolder) return std::nullopt;
    constexpr std::string_view extension = ".jpg";
    if (fileName.size() <= extension.size() || !fileName.ends_with(extension) || fileName.front() == '.') {
        return std::nullopt;
    }
    const bool plainName = std::all_of(fileName.begin(), fileName.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
    if (!plainName || fileName.find("..") != std::string_view::npos) return std::nullopt;
    return imageRoot / folder / fileName;
}

namespace {

// A script's error reply says only its status, as the studio's scripts always have.
ScriptReply errorReply(int status) { return {status, "text/plain", "Error " + std::to_string(status)}; }

}  // namespace

ScriptReply scriptReply(StudioDatabase& database, const RouteOptions& options, Script script,
                        const std::string& tablename, const std::string& packageName) {
    if (options.failStatus >= 400) return errorReply(options.failStatus);
    if (options.failStatus != 0 || options.fixedReply) {
        return {options.failStatus != 0 ? options.failStatus : 200, "text/plain",
                options.fixedReply.value_or("failing on purpose")};
    }
    // Each script answers from its own table only; any other table name is "Not Found".
    const std::string_view ownTable = script == Script::Settings ? "basicsettings" : "gamesdata";
    QueryResult result;
    if (tablename == ownTable) {
        result = script == Script::Settings ? database.rowsForPackage(tablename, packageName)
                                            : database.allRows(tablename);
    }
    switch (result.kind) {
        case QueryResult::Kind::Rows:
            return {200, "application/json", result.body};
        case QueryResult::Kind::NotFound:
            break;
        case QueryResult::Kind::Failed:
            if (options.log) options.log("database error in the " + std::string(ownTable) + " script: " + result.error);
            return errorReply(500);
    }
    return {200, "text/plain", std::string(kNotFound)};
}

void addGameRoutes(RouteTable& routes, StudioDatabase& database, RouteOptions options) {
    auto endpoint = [&database, options](Script script) {
        return [&database, options, script](const HttpRequest& request, HttpReply& reply, const SignedIn*) {
            const ScriptReply answer = scriptReply(database, options, script, request.formValue("tablename"),
                                                   request.formValue("packageName"));
            reply.set(answer.status, answer.body, answer.contentType);
        };
    };
    routes.add({.method = "POST",
                .pattern = "/orbel/mobile/db/getgamesettings\\.php",
                .caller = Caller::Anyone,
                .body = kFormBody,
                .handler = endpoint(Script::Settings),
                .example = "/orbel/mobile/db/getgamesettings.php"});
    routes.add({.method = "POST",
                .pattern = "/orbel/mobile/db/getmoregames\\.php",
                .caller = Caller::Anyone,
                .body = kFormBody,
                .handler = endpoint(Script::Games),
                .example = "/orbel/mobile/db/getmoregames.php"});

    const std::filesystem::path imageRoot = options.imageRoot;
    routes.add({.method = "GET",
                .pattern = "/mobilegames/datagames/imgads/([^/]+)/([^/]+)",
                .caller = Caller::Anyone,
                .body = {},
                .handler =
                    [imageRoot](const HttpRequest& request, HttpReply& reply, const SignedIn*) {
                        const auto file = picturePath(imageRoot, request.matches[1], request.matches[2]);
                        std::error_code error;
                        if (!file || !std::filesystem::is_regular_file(*file, error)) {
                            reply.set(file ? 404 : 400, file ? std::string(kNotFound) : "Bad Request", "text/plain");
                            return;
                        }
                        std::ifstream in(*file, std::ios::binary);
                        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                        if (!in.good() && !in.eof()) {
                            reply.set(500, "cannot read picture", "text/plain");
                            return;
                        }
                        reply.set(200, std::move(bytes), "image/jpeg");
                    },
                .example = "/mobilegames/datagames/imgads/icons/com.orbel.stackrush.jpg"});
}

}  // namespace studio
