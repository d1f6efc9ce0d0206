// The dashboard's HTML, CSS and JavaScript, built into the binary from the files in dashboard/.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace studio {

/// One file of dashboard/ as it was at build time.
struct EmbeddedFile {
    std::string_view name;
    std::string_view bytes;
};

/// Every embedded file (defined in the generated source).
const std::vector<EmbeddedFile>& embeddedDashboardFiles();

/// A file to serve with its media type.
struct DashboardAsset {
    std::string_view bytes;
    std::string_view contentType;
};

/// The embedded file called `name` ("index.html", "app.js", ...), or none.
std::optional<DashboardAsset> dashboardAsset(std::string_view name);

}  // namespace studio
