// Request handling of the stand-in studio server over cpp-httplib.
#include "studio_routes.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "demo_games.h"
#include "studio_dashboard.h"
#include "studio_database.h"

namespace studio {

namespace {

constexpr std::string_view kNotFound = "Not Found";
// Used both to register the script routes and to choose their body rule in bodyRuleFor(), so the
// two cannot drift apart.
constexpr std::string_view kScriptFolder = "/orbel/mobile/db/";
// The game's forms hold a table name and a package identifier: a few hundred bytes at most.
constexpr std::size_t kFormBodyLimit = 16 * 1024;

// Lists just these two form fields for the log, each with a leading space, as in
// tablename="gamesdata". A field that was not sent is skipped, while one sent empty shows as empty
// quotes.
std::string formSummary(const httplib::Request& request) {
    std::string summary;
    for (const char* name : {"tablename", "packageName"}) {
        if (!request.has_param(name)) continue;
        summary.append(" ").append(name).append("=\"").append(printable(request.get_param_value(name))).append("\"");
    }
    return summary;
}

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

BodyRule bodyRuleFor(const httplib::Request& request) {
    if (request.method == "POST" && request.path.starts_with(kScriptFolder)) {
        return {.maxBytes = kFormBodyLimit, .contentTypes = {"application/x-www-form-urlencoded"}};
    }
    return dashboardBodyRule(request);
}

ScriptReply scriptReply(StudioDatabase& database, const RouteOptions& options, Script script,
                        const std::string& tablename, const std::string& packageName) {
    // Forced replies win over the database, which is not queried at all. A failStatus of 503 alone
    // gives 503 with the default text, a fixedReply alone gives 200 with that text, and with both
    // set the status and the text are combined.
    if (options.failStatus != 0 || options.fixedReply) {
        return {options.failStatus != 0 ? options.failStatus : 200, "text/plain",
                options.fixedReply.value_or("failing on purpose")};
    }
    // Each script answers from its own table only; any other table name is "Not Found".
    const std::string_view ownTable = script == Script::Settings ? "basicsettings" : "gamesdata";
    // Starts as NotFound, so a table name that belongs to the other script falls through to the
    // last return without a query. The games script ignores packageName and returns the whole
    // list.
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
            // The database's own message in result.error is kept out of the reply.
            return {500, "text/plain", "database error"};
    }
    // A miss is sent with status 200, so a client can tell it from data only by the body or the
    // content type.
    return {200, "text/plain", std::string(kNotFound)};
}

namespace {

// Replies below this size go out as they are: compressing them saves a few hundred bytes on a
// loopback or LAN hop and costs far more time than it saves (a brotli encoder is set up per reply).
constexpr std::size_t kCompressAbove = 1400;

// httplib compresses a set body whenever the client accepts it; a body handed over with its
// length is sent as it is.
void sendSmallUncompressed(httplib::Response& response, std::string body, const std::string& contentType) {
    // A body of exactly 1400 bytes still goes out uncompressed; 1401 bytes take the normal path.
    // Empty bodies take it as well, as there is nothing for a provider to send.
    if (body.empty() || body.size() > kCompressAbove) {
        response.set_content(std::move(body), contentType);
        return;
    }
    // Read before the move below, which leaves `body` in an unspecified state.
    const std::size_t length = body.size();
    // httplib calls the provider after the handler has returned, so the text must outlive this
    // function. The lambda's shared pointer keeps it alive until the response is done with it.
    auto shared = std::make_shared<const std::string>(std::move(body));
    response.set_content_provider(length, contentType,
                                  [shared](std::size_t offset, std::size_t size, httplib::DataSink& sink) {
                                      return sink.write(shared->data() + offset, size);
                                  });
}

}  // namespace

// `options` is copied into the handlers, but `database` is captured by reference and must outlive
// the server's use of these routes.
void installRoutes(httplib::Server& server, StudioDatabase& database, RouteOptions options) {
    auto endpoint = [&database, options](Script script) {
        return [&database, options, script](const httplib::Request& request, httplib::Response& response) {
            // A missing form field reads as an empty string. An empty table name matches neither
            // script's table and so ends as "Not Found".
            const ScriptReply reply = scriptReply(database, options, script, request.get_param_value("tablename"),
                                                  request.get_param_value("packageName"));
            response.status = reply.status;
            sendSmallUncompressed(response, reply.body, reply.contentType);
        };
    };
    server.Post(std::string(kScriptFolder) + "getgamesettings.php", endpoint(Script::Settings));
    server.Post(std::string(kScriptFolder) + "getmoregames.php", endpoint(Script::Games));

    const std::filesystem::path imageRoot = options.imageRoot;
    // Each group matches one path segment, the folder and then the file name, so a deeper path
    // does not reach this handler.
    server.Get(R"(/mobilegames/datagames/imgads/([^/]+)/([^/]+))",
               [imageRoot](const httplib::Request& request, httplib::Response& response) {
                   const auto file = picturePath(imageRoot, request.matches[1].str(), request.matches[2].str());
                   std::error_code error;
                   // The overload with an error_code reports a failed lookup as false instead of
                   // throwing. A name that picturePath() refuses gives 400; an acceptable name
                   // without a regular file gives 404.
                   if (!file || !std::filesystem::is_regular_file(*file, error)) {
                       response.status = file ? 404 : 400;
                       response.set_content(file ? std::string(kNotFound) : "Bad Request", "text/plain");
                       return;
                   }
                   std::ifstream in(*file, std::ios::binary);
                   std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                   // A file that could not be opened leaves the stream failed without reaching its
                   // end, which is the case caught here.
                   if (!in.good() && !in.eof()) {
                       response.status = 500;
                       response.set_content("cannot read picture", "text/plain");
                       return;
                   }
                   response.set_content(std::move(bytes), "image/jpeg");
               });

    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // Keeps a body that a handler has already set, such as the picture route's "Bad Request",
        // and fills in a text only where there is none.
        if (!response.body.empty()) return;
        response.set_content(
            response.status == 404 ? std::string(kNotFound) : "Error " + std::to_string(response.status), "text/plain");
    });

    auto log = options.log;
    server.set_logger([log](const httplib::Request& request, const httplib::Response& response) {
        if (!log) return;
        std::string line = request.remote_addr;
        // The path comes from the client, so it is escaped: a line break in it cannot start a
        // second log line.
        line.append(" ").append(request.method).append(" ").append(printable(request.path));
        line.append(formSummary(request)).append(" -> ").append(std::to_string(response.status));
        line.append(" (").append(std::to_string(response.body.size())).append(" bytes)");
        log(line);
    });
}

}  // namespace studio
