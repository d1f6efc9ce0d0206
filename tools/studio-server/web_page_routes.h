// The game's web page (build/web) served at / beside the studio's endpoints, so the page reaches
// them on its own origin.
#pragma once

#include <filesystem>

#include "route_table.h"

namespace studio {

/// Adds GET routes for the page's files in `folder`: "/" and "/index.html" (the page),
/// "/weighin.js", "/weighin.wasm" and "/weighin.data". Only these names are served; a file that
/// is missing is answered 404.
void addWebPageRoutes(RouteTable& routes, const std::filesystem::path& folder);

}  // namespace studio
