// Data folder resolution. The per-user folder comes from SDL, which knows each platform's rule.
#include "app/data_folder.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace app {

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
        char* pref = SDL_GetPrefPath("orbel", "weighinrun");
        if (!pref) throw std::runtime_error(std::string("no per-user data folder: ") + SDL_GetError());
        dir = pref;
        SDL_free(pref);
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) throw std::runtime_error("cannot use data folder " + dir.string() + ": " + ec.message());
    return dir.string();
}

}  // namespace app
