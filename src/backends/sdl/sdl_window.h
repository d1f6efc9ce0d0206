// The game's window: an SDL2 window with an OpenGL 3.3 core context (or OpenGL ES 3.0), the
// Screen it keeps up to date, the buffer swap at the end of a frame and the rest after it.
#pragma once

#include <stdexcept>
#include <string>

#include <SDL.h>

#include "backends/sdl/game_area.h"
#include "backends/sdl/gl_dialect.h"
#include "platform/screen.h"

namespace backends::sdl {

/// The window or its OpenGL context cannot be had here (no display, no OpenGL 3.3).
struct WindowUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// How the window is opened.
struct WindowOptions {
    std::string title = "Weigh-In Run";
    /// Size in screen points; portrait 9:16 by default. A visible window larger than the
    /// display's usable area is shrunk to fit, keeping its shape.
    int width = 540;
    int height = 960;
    bool resizable = true;
    /// A window that is never shown (screenshots, tests): drawing goes to an offscreen target.
    bool hidden = false;
    /// Waits for the display's refresh on every swap.
    bool vsync = true;
    /// Which OpenGL flavour to ask for.
    GlDialect dialect = GlDialect::Desktop330;
};

/// Owns the SDL video subsystem, the window and its GL context for its whole life. Throws
/// WindowUnavailable with SDL's reason when the window or the context cannot be made.
class SdlWindow {
public:
    explicit SdlWindow(const WindowOptions& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* handle() const { return window_; }
    Uint32 id() const { return SDL_GetWindowID(window_); }
    GlDialect dialect() const { return dialect_; }

    /// The screen the world lays out for: the drawable size in pixels and the orientation the
    /// window's shape gives (portrait when taller than wide).
    engine::Screen& screen() { return screen_; }
    /// Where the game's area sits in the drawable (all of it, or a column of a wide window).
    const GameArea& gameArea() const { return area_; }
    /// Reads the drawable size again (after a resize); returns true when it changed.
    bool refreshSize();
    /// Window points to drawable pixels (they differ on high-density displays).
    float pixelsPerPointX() const;
    float pixelsPerPointY() const;

    /// The display's refresh rate in frames a second (60 when it does not say).
    int refreshRate() const;
    /// True while the window is minimised.
    bool minimized() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }
    /// Shows the frame just drawn.
    void swap() { SDL_GL_SwapWindow(window_); }
    /// Waits until the GPU has finished everything asked of it (for timing the first frame).
    void finishFrame() const;
    /// One line for the log: the drawable size, SDL's video driver, and the GL renderer and
    /// version of the context.
    std::string describe() const;
    /// Rests after a frame that took `spentMs`: 50 ms while minimised, otherwise what is left of
    /// `shortestFrameMs`, so the loop does not spin where the driver ignores vsync.
    void restAfterFrame(double spentMs, double shortestFrameMs) const;

private:
    GlDialect dialect_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    engine::Screen screen_;
    GameArea area_;
};

}  // namespace backends::sdl
