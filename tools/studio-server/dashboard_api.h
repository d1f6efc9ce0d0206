// The dashboard's page and its API under /studio/: the state of every game, validated changes in
// one transaction each (each based on a version, so a stale edit is refused), new games, picture
// uploads, each game's history with one-action restores, removing games into an archive and
// back, the change log by filter and page, and the preview of what the game's two scripts answer.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "route_table.h"
#include "studio_routes.h"

namespace studio {

class StudioDatabase;

/// What the dashboard works on.
struct DashboardContext {
    StudioDatabase& writer;                       ///< the one connection that changes the database
    StudioDatabase& reader;                       ///< the scripts' connection, for the preview
    RouteOptions routeOptions;                    ///< as the scripts answer, for the preview
    std::filesystem::path imageRoot;              ///< the image host's folder
    std::filesystem::path pictureStore;           ///< replaced and archived pictures, by hash
    std::function<void(const std::string&)> log;  ///< receives the database's errors
};

/// Adds the page files and the API's routes. Keep `context` as long as the server runs.
void addDashboardRoutes(RouteTable& routes, DashboardContext& context);

}  // namespace studio
