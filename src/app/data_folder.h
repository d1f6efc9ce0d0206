// Where the game keeps its files: the preference store, settings and saved records.
#pragma once

#include <optional>
#include <string>

namespace app {

/// The per-user folder for this game on the desktop, ending in '/': $XDG_DATA_HOME/orbel/weighinrun/,
/// or ~/.local/share/orbel/weighinrun/ (the folder SDL_GetPrefPath("orbel", "weighinrun") names).
/// Throws std::runtime_error when neither variable is set. Not created.
std::string userDataFolder();

/// The data folder: `--data DIR` when given, a new temporary folder for `--fresh`, else the
/// platform's per-user folder for this game. Created when missing; throws std::runtime_error with
/// the reason when it cannot be.
std::string resolveDataFolder(const std::optional<std::string>& data, bool fresh);

}  // namespace app
