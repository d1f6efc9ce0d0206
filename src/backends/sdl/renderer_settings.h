// The renderer's settings with their defaults, for the application's settings to merge.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine_api/settings.h"

namespace backends::sdl {

/// The key light's shadows on or off.
inline constexpr engine::Setting<bool> kShadowsSetting{"render.shadows", true};
/// Texels along a side of the shadow map, 256 to 4096.
inline constexpr engine::Setting<int> kShadowMapSizeSetting{"render.shadowMapSize", 1024};

/// The two settings above with their defaults.
nlohmann::json rendererDefaults();

}  // namespace backends::sdl
