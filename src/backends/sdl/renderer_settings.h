// The renderer's settings with their defaults, for the application's settings to merge.
#pragma once

#include <nlohmann/json.hpp>

namespace backends::sdl {

/// "render.shadows" (the key light's shadows on or off, default on) and "render.shadowMapSize"
/// (texels along a side of the shadow map, 256 to 4096, default 1024).
nlohmann::json rendererDefaults();

}  // namespace backends::sdl
