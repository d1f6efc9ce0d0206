// The SDL window and its GL context: attributes, creation, vsync, the drawable size that the
// Screen follows, and the rest between frames.
#include "backends/sdl/sdl_window.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <epoxy/gl.h>

namespace backends::sdl {

namespace {

// These attributes apply to windows and contexts created afterwards, so this has to run before
// SDL_CreateWindow. The reset drops whatever an earlier request left behind.
void requestContext(GlDialect dialect) {
    SDL_GL_ResetAttributes();
    if (dialect == GlDialect::Es300) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

/// The size to open a visible window at: as asked, shrunk to the display's usable area.
void fitToDisplay(int& width, int& height) {
    SDL_Rect usable;
    // With no usable bounds to measure against, the requested size stays as it is.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    const float room = 0.92f;  // leave space for the title bar and borders
    // One factor for both sides keeps the proportions, and the 1.0 stops a small window from being
    // enlarged. Asking for 1080 by 1920 on a usable area of 1920 by 1040 gives min(1, 1.64,
    // 0.498), so the window opens at 538 by 956.
    const float scale = std::min({1.0f, room * static_cast<float>(usable.w) / static_cast<float>(width),
                                  room * static_cast<float>(usable.h) / static_cast<float>(height)});
    width = std::max(1, static_cast<int>(static_cast<float>(width) * scale));
    height = std::max(1, static_cast<int>(static_cast<float>(height) * scale));
}

}  // namespace

// A constructor that throws never reaches the destructor, so each failure below undoes by hand
// what was already set up: first the window, if there is one, then the video subsystem.
SdlWindow::SdlWindow(const WindowOptions& o) : dialect_(o.dialect) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw WindowUnavailable(std::string("cannot start the SDL video subsystem: ") + SDL_GetError());
    requestContext(o.dialect);
    // At least 1 each, because fitToDisplay divides by both.
    int width = std::max(1, o.width), height = std::max(1, o.height);
    if (!o.hidden) fitToDisplay(width, height);
    // High-DPI drawing lets the drawable have more pixels than the window has points, which is why
    // the two sizes are queried separately further down.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
        // Copied before the clean-up, since later SDL calls may replace the error text.
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowUnavailable("cannot open the window: " + why);
    }
    // Without a display SDL may fall back to drawing into memory; a window nobody can see or
    // close is no use to a player, though fine for pictures.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!o.hidden && (driver == "offscreen" || driver == "dummy")) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowUnavailable("no display to show the window on (SDL could only start its \"" + driver +
                                "\" video driver)");
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowUnavailable(std::string("cannot create an OpenGL ") +
                                 (o.dialect == GlDialect::Es300 ? "ES 3.0" : "3.3 core") + " context: " + why);
    }
    // The swap interval belongs to the current context, so the context is made current before
    // vsync is chosen.
    SDL_GL_MakeCurrent(window_, context_);
    // Adaptive vsync where the driver has it, plain vsync otherwise.
    if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    // Set explicitly, because the driver's default interval need not be 0.
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    // Gives the screen its real drawable size before anyone can read it; that may differ from the
    // size requested.
    refreshSize();
}

// Tears down in reverse order of creation: the context depends on the window, and the window on
// the video subsystem.
SdlWindow::~SdlWindow() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::refreshSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    w = std::max(1, w);
    h = std::max(1, h);
    // The game holds portrait: a window turned wide shows the world in a column with bars
    // beside it, while the UI spreads over the whole window.
    area_ = backends::sdl::gameArea(w, h);
    const engine::ScreenArea view{area_.x, area_.y, area_.width, area_.height};
    const bool changed = w != screen_.width() || h != screen_.height() || !(screen_.viewArea() == view);
    screen_.setSize(w, h);
    screen_.setViewArea(view);
    screen_.setOrientation(engine::ScreenOrientation::Portrait);
    return changed;
}

int SdlWindow::refreshRate() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // Falls back to 60 when the display or its mode cannot be read, or when SDL reports the rate
    // as 0, its value for unspecified.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return 60;
    return mode.refresh_rate;
}

// The pixel width comes from the screen as refreshSize() last stored it, while the point width is
// asked for afresh. 1080 pixels over 540 points gives 2; a window reporting no width gives 1,
// which leaves coordinates unscaled.
float SdlWindow::pixelsPerPointX() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w > 0 ? static_cast<float>(screen_.width()) / static_cast<float>(w) : 1.0f;
}

float SdlWindow::pixelsPerPointY() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h > 0 ? static_cast<float>(screen_.height()) / static_cast<float>(h) : 1.0f;
}

void SdlWindow::finishFrame() const { glFinish(); }

std::string SdlWindow::describe() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return std::to_string(screen_.width()) + "x" + std::to_string(screen_.height()) + " (" + (driver ? driver : "?") +
           "), " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
           reinterpret_cast<const char*>(glGetString(GL_VERSION));
}

void SdlWindow::restAfterFrame(double spentMs, double shortestFrameMs) const {
    if (minimized())
        SDL_Delay(50);
    else if (spentMs < shortestFrameMs)
        SDL_Delay(static_cast<Uint32>(shortestFrameMs - spentMs));
}

}  // namespace backends::sdl
