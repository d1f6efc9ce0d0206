// The stand-in studio server's routes for the game: the two script endpoints under
// /orbel/mobile/db/, the picture host under /mobilegames/datagames/imgads/, and the request log.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http_exchange.h"
#include "reply_cache.h"
#include "route_table.h"

namespace studio {

class StudioDatabase;

/// How the routes answer.
struct RouteOptions {
    std::filesystem::path imageRoot;              ///< folder holding `<folder>/<id>.jpg`
    int failStatus = 0;                           ///< when not 0, both endpoints answer this status
    std::optional<std::string> fixedReply;        ///< when set, both endpoints answer this text
    std::function<void(const std::string&)> log;  ///< receives the database's errors
    std::shared_ptr<ReplyCache> cache;            ///< when set, the scripts answer through it and pictures are kept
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
/// A failing database answers 500 and its error goes to the options' log.
ScriptReply scriptReply(StudioDatabase& database, const RouteOptions& options, Script script,
                        const std::string& tablename, const std::string& packageName);

/// Adds the scripts (a small URL-encoded form each), the health check and the picture host (no
/// body) to `routes`.
/// `reader` hands out one of the instance's read-only connections for each request.
void addGameRoutes(RouteTable& routes, std::function<StudioDatabase&()> reader, RouteOptions options);

/// A picture's entity tag: a quoted digest of its bytes, the same on every instance.
std::string pictureEtag(std::string_view bytes);

/// Whether an If-None-Match header's value names `etag` (or is "*").
bool etagMatches(std::string_view ifNoneMatch, std::string_view etag);

/// The request log's line for an answered request:
/// `<address> <METHOD> <path>[ tablename="..."][ packageName="..."] -> <status> (<n> bytes)`.
std::string requestLogLine(const HttpRequest& request, const HttpReply& reply);

/// The file for a picture request, or none when the folder is not one the host serves or the
/// name is not a plain "<id>.jpg" (no separators, no leading dot, letters, digits, ".", "_", "-").
std::optional<std::filesystem::path> picturePath(const std::filesystem::path& imageRoot, std::string_view folder,
                                                 std::string_view fileName);

/// The text with control characters and non-ASCII bytes written as \xNN, for log lines.
std::string printable(std::string_view text);

}  // namespace studio
