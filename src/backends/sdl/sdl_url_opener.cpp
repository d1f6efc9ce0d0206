// SDL_OpenURL behind the URL opener. Only web addresses go to the system: an address from the
// network must never start another kind of handler (files, custom schemes).
#include "backends/sdl/sdl_url_opener.h"

#include <SDL.h>

namespace backends::sdl {

namespace {
bool isWebAddress(const std::string& url) { return url.starts_with("http://") || url.starts_with("https://"); }
}  // namespace

bool SdlUrlOpener::openUrl(const std::string& url) {
    if (!allowed_) return false;
    if (!isWebAddress(url)) {
        log_.error("not opening \"" + url + "\": only http and https addresses are opened");
        return false;
    }
#if SDL_VERSION_ATLEAST(2, 0, 14)
    if (SDL_OpenURL(url.c_str()) != 0) {
        log_.error("cannot open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
#else
    log_.error("cannot open " + url + ": this SDL has no URL opener");
    return false;
#endif
}

}  // namespace backends::sdl
