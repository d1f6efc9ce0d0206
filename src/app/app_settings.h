// The game's settings: built-in defaults of every subsystem, with the settings file over them.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine_api/settings.h"

namespace app {

/// The font every text is drawn with.
inline constexpr engine::Setting<const char*> kFontPathSetting{"ui.fontPath",
                                                              "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
/// The fixed step of a headless run, unless a flag or the scenario gives one.
inline constexpr engine::Setting<double> kDefaultStepSetting{"sim.defaultStep", 1.0 / 60.0};
/// Game units of steering per pixel of pointer motion.
inline constexpr engine::Setting<double> kMouseSensitivitySetting{"input.mouseSensitivity", 0.1};

/// The built-in defaults of the application itself (identity, input, paths).
nlohmann::json applicationDefaults();

/// All defaults, then the file: `settingsFile` when given, else `<dataDir>/settings.json` if it
/// exists. Throws engine::SettingsError naming the key or the file.
engine::Settings loadSettings(const std::optional<std::string>& settingsFile, const std::string& dataDir);

}  // namespace app
