// The page's side of the game: animation frames, visibility, the first gesture, and the stored
// folder's writing back to the browser's storage.
#include "backends/web/page_host.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <utility>

// The page's JavaScript side.
EM_JS(void, weighin_page_persist, (), {
    if (Module.weighinPersist) Module.weighinPersist();
});

EM_JS(void, weighin_page_write_back_written, (), {
    if (Module.weighinWriteBackWritten) Module.weighinWriteBackWritten();
});

EM_JS(void, weighin_page_note, (const char* line), {
    out(UTF8ToString(line));
});

EM_JS(void, weighin_page_watch_storage, (), {
    // Every half second the stored folder is written back if a file in it changed, and when the
    // page is left.
    setInterval(function() { if (Module.weighinPersist) Module.weighinPersist(); }, 500);
    window.addEventListener("pagehide", function() { if (Module.weighinPersist) Module.weighinPersist(); });
});

EM_JS(void, weighin_page_watch_first_gesture, (), {
    var kinds = ["pointerdown", "touchend", "keydown"];
    var once = function() {
        kinds.forEach(function(kind) { window.removeEventListener(kind, once, true); });
        Module._weighin_page_first_gesture();
        // A sound output the game opened before the gesture waits, suspended, until now.
        var sound = Module.SDL2 && Module.SDL2.audioContext;
        if (sound && sound.state !== "running") sound.resume();
    };
    kinds.forEach(function(kind) { window.addEventListener(kind, once, true); });
});

// page_library.js: brings the Emscripten helpers SDL's sound output calls.
extern "C" void weighin_page_keep_sdl_helpers();

namespace backends::web {

namespace {

std::function<bool()>& frameFunction() {
    static std::function<bool()> frame;
    return frame;
}

std::function<void()>& unlockFunction() {
    static std::function<void()> unlock;
    return unlock;
}

void runFrame() {
    auto& frame = frameFunction();
    if (frame && !frame()) {
        frame = nullptr;
        persistStoredFolder();
        emscripten_cancel_main_loop();
        return;
    }
    // What the frame stored starts on its way to the browser's storage now, before the browser
    // spends time drawing the frame.
    weighin_page_write_back_written();
}

void pushAppEvent(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
}

// The page's window (the one with the GL context) losing or gaining the focus. The browser may
// say so too (blur and focus); a second loss or gain in a row changes nothing for the game.
void pushFocus(bool gained) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (window == nullptr) return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window);
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
}

// A hidden tab is a phone's app sent to the background: it loses the focus and pauses; shown
// again, it resumes and gains the focus (where the share rewards judge the player's return).
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* change, void*) {
    if (change->hidden) {
        weighin_page_note("page: hidden, the game pauses");
        pushFocus(false);
        pushAppEvent(SDL_APP_WILLENTERBACKGROUND);
        // Animation frames stop in a hidden tab: the pause is run now.
        runFrame();
        persistStoredFolder();
    } else {
        weighin_page_note("page: shown again, the game resumes");
        pushAppEvent(SDL_APP_DIDENTERFOREGROUND);
        pushFocus(true);
    }
    return EM_FALSE;
}

}  // namespace

void persistStoredFolder() {
    weighin_page_persist();
}

void runOnAnimationFrames(std::function<bool()> frame) {
    weighin_page_keep_sdl_helpers();
    frameFunction() = std::move(frame);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    weighin_page_watch_storage();
    emscripten_set_main_loop(runFrame, 0, EM_FALSE);
}

}  // namespace backends::web

extern "C" EMSCRIPTEN_KEEPALIVE void weighin_page_first_gesture() {
    auto& unlock = backends::web::unlockFunction();
    if (unlock) std::exchange(unlock, nullptr)();
}

namespace backends::web {

void onFirstGesture(std::function<void()> unlock) {
    unlockFunction() = std::move(unlock);
    weighin_page_watch_first_gesture();
}

}  // namespace backends::web
