// The stand-in studio server's HTTP surface: the two script endpoints under /orbel/mobile/db/,
// the picture host under /mobilegames/datagames/imgads/, and one log line per request.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "guarded_server.h"

namespace studio {

class StudioDatabase;

/// How the routes answer.
struct RouteOptions {
    std::filesystem::path imageRoot;              ///< folder holding `<folder>/<id>.jpg`
    int failStatus = 0;                           ///< when not 0, both endpoints answer this status
    std::optional<std::string> fixedReply;        ///< when set, both endpoints answer this text
    std::function<void(const std::string&)> log;  ///< receives one line per request
};

/// The two scripts the game posts to.
enum class Script { Settings, Games };

/// A script's reply, exactly as the game receives it.
struct ScriptReply {
    int status = 200;
    std::string contentType;
    std::string body;
};

/// What `script` answers to a form with these fields; the dashboard's preview shows the same.
ScriptReply scriptReply(StudioDatabase& database, const RouteOptions& options, Script script,
                        const std::string& tablename, const std::string& packageName);

/// What each route accepts as a request body: the scripts a small URL-encoded form, the
/// dashboard's API JSON or a JPEG, every other route none.
BodyRule bodyRuleFor(const httplib::Request& request);

/// Installs every route and the request log on `server`.
void installRoutes(httplib::Server& server, StudioDatabase& database, RouteOptions options);

/// The file for a picture request, or none when the folder is not one the host serves or the
/// name is not a plain "<id>.jpg" (no separators, no leading dot, letters, digits, ".", "_", "-").
std::optional<std::filesystem::path> picturePath(const std::filesystem::path& imageRoot, std::string_view folder,
                                                 std::string_view fileName);

/// The text with control characters and non-ASCII bytes written as \xNN, for log lines.
std::string printable(std::string_view text);

}  // namespace studio
