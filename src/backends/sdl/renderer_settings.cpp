// Defaults of the renderer's settings.
#include "backends/sdl/renderer_settings.h"

#include <nlohmann/json.hpp>

namespace backends::sdl {

nlohmann::json rendererDefaults() {
    return {{kShadowsSetting.key, kShadowsSetting.builtIn}, {kShadowMapSizeSetting.key, kShadowMapSizeSetting.builtIn}};
}

}  // namespace backends::sdl
