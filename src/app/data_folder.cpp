// Data folder resolution. The per-user folder follows the desktop's rule for application data
// (the one SDL_GetPrefPath applies on Linux), so that the headless program needs no SDL.
#include "app/data_folder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace app {

std::string userDataFolder() {
    // $XDG_DATA_HOME/orbel/weighinrun/, or ~/.local/share/orbel/weighinrun/ without it.
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME")) {
        base = std::string(xdg) + "/";
    } else if (const char* home = std::getenv("HOME")) {
        base = std::string(home) + "/.local/share/";
    } else {
        throw std::runtime_error("no per-user data folder: neither XDG_DATA_HOME nor HOME environment is set");
    }
    return base + "orbel/weighinrun/";
}

std::string resolveDataFolder(const std::optional<std::string>& data, bool fresh) {
    namespace fs = std::filesystem;
    fs::path dir;
    if (fresh) {
        std::string pattern = (fs::temp_directory_path() / "weighin-fresh-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary data folder");
        dir = pattern;
    } else if (data) {
        dir = *data;
    } else {
        dir = userDataFolder();
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) throw std::runtime_error("cannot use data folder " + dir.string() + ": " + ec.message());
    return dir.string();
}

}  // namespace app
