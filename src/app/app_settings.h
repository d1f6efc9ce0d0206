// The game's settings: built-in defaults of every subsystem, with the settings file over them.
#pragma once

#include <optional>
#include <string>

#include "engine_api/settings.h"

namespace app {

/// The built-in defaults of the application itself (identity, input, paths).
nlohmann::json applicationDefaults();

/// All defaults, then the file: `settingsFile` when given, else `<dataDir>/settings.json` if it
/// exists. Throws engine::SettingsError naming the key or the file.
engine::Settings loadSettings(const std::optional<std::string>& settingsFile, const std::string& dataDir);

}  // namespace app
