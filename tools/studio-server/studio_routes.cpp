// The game's routes: the scripts answer from their own table only, the picture host serves
// plain names in its folders.
#include "studio_routes.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "demo_games.h"
#include "picture_cache.h"
#include "studio_database.h"

namespace studio {

namespace {

constexpr std::string_view kNotFound = "Not Found";
// The game's forms hold a table name and a package identifier: a few hundred bytes at most.
constexpr std::size_t kFormBodyLimit = 16 * 1024;
const BodyRule kFormBody{.maxBytes = kFormBodyLimit, .contentTypes = {"application/x-www-form-urlencoded"}};

}  // namespace

// Escapes everything outside printable ASCII as \x and two hex digits: a line feed becomes \x0a.
// The backslash itself becomes \x5c, so an escape in the output cannot be confused with the same
// characters in the input.
std::string printable(std::string_view text) {
    std::string result;
    // The unsigned type matters: a signed char holding 0xe9 would be negative, fail the range test
    // differently and print as \xffffffe9, cut off by the buffer.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            result += static_cast<char>(c);
        } else {
            // Exactly a backslash, an x, two digits and the closing NUL.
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

// Builds the path only from a listed folder and a plain .jpg name, and gives nullopt otherwise. It
// does not look at the disk, so callers must check for themselves that the file exists.
std::optional<std::filesystem::path> picturePath(const std::filesystem::path& imageRoot, std::string_view folder,
                                                 std::string_view fileName) {
    const bool servedFolder = folder == kMenuAdFolder.name ||
                              std::any_of(kPictureFolders.begin(), kPictureFolders.end(),
                                          [&](const PictureFolder& served) { return served.name == folder; });
    if (!servedFolder) return std::nullopt;
    constexpr std::string_view extension = ".jpg";
    // The size test refuses a bare ".jpg", so a.jpg is among the shortest names accepted. The
    // extension is compared case-sensitively: a.JPG is refused.
    if (fileName.size() <= extension.size() || !fileName.ends_with(extension) || fileName.front() == '.') {
        return std::nullopt;
    }
    const bool plainName = std::all_of(fileName.begin(), fileName.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
    // Slashes and backslashes already fail the character test. Refusing ".." as well also turns
    // down harmless-looking names such as a..jpg.
    if (!plainName || fileName.find("..") != std::string_view::npos) return std::nullopt;
    return imageRoot / folder / fileName;
}

std::string pictureEtag(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) return {};
    static constexpr char digits[] = "0123456789abcdef";
    std::string tag = "\"";
    // Half the digest tells pictures apart as well as all of it would.
    for (unsigned int i = 0; i < length / 2; ++i) {
        tag += digits[digest[i] >> 4];
        tag += digits[digest[i] & 15];
    }
    return tag + "\"";
}

bool etagMatches(std::string_view ifNoneMatch, std::string_view etag) {
    if (etag.empty()) return false;
    std::size_t at = 0;
    while (at < ifNoneMatch.size()) {
        std::size_t end = ifNoneMatch.find(',', at);
        if (end == std::string_view::npos) end = ifNoneMatch.size();
        std::string_view candidate = ifNoneMatch.substr(at, end - at);
        while (!candidate.empty() && candidate.front() == ' ') candidate.remove_prefix(1);
        while (!candidate.empty() && candidate.back() == ' ') candidate.remove_suffix(1);
        // A weak tag names the same bytes here: the server only ever makes strong ones.
        if (candidate.starts_with("W/")) candidate.remove_prefix(2);
        if (candidate == "*" || candidate == etag) return true;
        at = end + 1;
    }
    return false;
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

void addGameRoutes(RouteTable& routes, std::function<StudioDatabase&()> reader, RouteOptions options) {
    auto endpoint = [reader, options](Script script) {
        return [reader, options, script](const HttpRequest& request, HttpReply& reply, const SignedIn*) {
            const std::string tablename = request.formValue("tablename");
            const std::string packageName = request.formValue("packageName");
            const auto make = [&] {
                ScriptReply answer = scriptReply(reader(), options, script, tablename, packageName);
                return CachedReply{answer.status, std::move(answer.contentType), std::move(answer.body), {}};
            };
            // The key's parts are separated by a byte no form field of the game holds unescaped.
            const CachedReply answer =
                options.cache ? options.cache->answer(std::string(script == Script::Settings ? "s" : "g") + '\n' +
                                                          tablename + '\n' + packageName,
                                                      make)
                              : make();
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

    // For the load balancer and the operator: 200 while this instance reaches its database, 503
    // otherwise, so a balancer takes an instance out when its store is gone.
    routes.add({.method = "GET",
                .pattern = "/health",
                .caller = Caller::Anyone,
                .body = {},
                .handler =
                    [reader](const HttpRequest&, HttpReply& reply, const SignedIn*) {
                        reply.setHeader("Cache-Control", "no-store");
                        try {
                            reader().dataVersion();
                            reply.set(200, "ok", "text/plain");
                        } catch (const std::exception& error) {
                            reply.set(503, std::string("the database failed: ") + error.what(), "text/plain");
                        }
                    },
                .example = "/health"});

    const std::filesystem::path imageRoot = options.imageRoot;
    const std::shared_ptr<PictureCache> pictures = options.cache ? std::make_shared<PictureCache>() : nullptr;
    routes.add({.method = "GET",
                .pattern = "/mobilegames/datagames/imgads/([^/]+)/([^/]+)",
                .caller = Caller::Anyone,
                .body = {},
                .handler =
                    [imageRoot, pictures](const HttpRequest& request, HttpReply& reply, const SignedIn*) {
                        const auto file = picturePath(imageRoot, request.matches[1], request.matches[2]);
                        if (!file) {
                            reply.set(400, "Bad Request", "text/plain");
                            return;
                        }
                        const CachedReply picture = pictures ? pictures->picture(*file) : readPicture(*file);
                        if (!picture.etag.empty()) {
                            reply.setHeader("ETag", picture.etag);
                            // A copy kept elsewhere is asked about again each time: a picture can
                            // change under the same name.
                            reply.setHeader("Cache-Control", "no-cache");
                            if (etagMatches(request.header("If-None-Match"), picture.etag)) {
                                reply.set(304, "", picture.contentType);
                                return;
                            }
                        }
                        reply.set(picture.status, picture.body, picture.contentType);
                    },
                .example = "/mobilegames/datagames/imgads/icons/com.orbel.stackrush.jpg"});
}

}  // namespace studio
