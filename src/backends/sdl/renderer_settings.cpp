// Defaults of the renderer's settings.
#include "backends/sdl/renderer_settings.h"

namespace backends::sdl {

nlohmann::json rendererDefaults() { return {{"render.shadows", true}, {"render.shadowMapSize", 1024}}; }

}  // namespace backends::sdl
