// The studio's dashboard under /studio/: the embedded page, and a JSON API behind the operator
// login to edit the settings rows, the games list and the promotion pictures, with an audit
// trail and a preview of what the game's two scripts answer.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "guarded_server.h"
#include "operator_access.h"
#include "studio_routes.h"

namespace studio {

class StudioDatabase;

/// What the dashboard works on.
struct DashboardContext {
    StudioDatabase& writer;          ///< the one connection that changes the database
    StudioDatabase& reader;          ///< the scripts' connection, for the preview
    OperatorAccess& access;
    RouteOptions routeOptions;       ///< as the scripts answer, for the preview
    std::filesystem::path imageRoot; ///< the image host's folder
};

/// The largest picture upload, in bytes.
inline constexpr std::size_t kMaxPictureBytes = 2 * 1024 * 1024;

/// The body rule of a dashboard request: JSON for the API's changes, a JPEG for a picture.
BodyRule dashboardBodyRule(const httplib::Request& request);

class Dashboard;

/// Installs the page and the API. Keep the returned routes, and `context`, as long as the server runs.
std::unique_ptr<Dashboard, void (*)(Dashboard*)> installDashboard(httplib::Server& server, DashboardContext& context);

}  // namespace studio
