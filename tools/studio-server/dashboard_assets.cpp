// Look-up of the embedded dashboard files, with the media type from the file's extension.
#include "dashboard_assets.h"

namespace studio {

std::optional<DashboardAsset> dashboardAsset(std::string_view name) {
    for (const EmbeddedFile& file : embeddedDashboardFiles()) {
        if (file.name != name) continue;
        std::string_view type = "application/octet-stream";
        if (name.ends_with(".html")) type = "text/html; charset=utf-8";
        if (name.ends_with(".js")) type = "text/javascript; charset=utf-8";
        if (name.ends_with(".css")) type = "text/css; charset=utf-8";
        if (name.ends_with(".svg")) type = "image/svg+xml";
        return DashboardAsset{file.bytes, type};
    }
    return std::nullopt;
}

}  // namespace studio
