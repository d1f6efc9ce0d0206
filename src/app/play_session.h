// One windowed game from start to close, a frame at a time: `weighin play` runs its frames in a
// loop of its own, the web page on the browser's animation frames.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/play_command.h"

namespace engine {
class World;
}

namespace backends {
class SqlitePrefs;
}

namespace backends::sdl {
class GlRenderer;
class SdlInput;
class SdlMixerAudio;
class SdlShareSheet;
class SdlUrlOpener;
class SdlWindow;
struct WindowOptions;
}  // namespace backends::sdl

namespace app {

class Autopilot;
class GameWorld;
struct PreferenceStore;

/// Frame times of a run, for the closing line.
class FrameTimes {
public:
    void add(double ms);
    std::size_t count() const { return times_.size(); }
    double median() const;

private:
    static constexpr std::size_t kKept = 1 << 20;
    std::vector<float> times_;
};

/// The game with its window, sound, input and renderer. Made ready to run by the constructor
/// (which throws backends::sdl::WindowUnavailable without a usable window, and other
/// std::exceptions for bad settings); `frame()` runs one frame; `end()` writes the closing line
/// and takes everything down in order (the destructor does it too).
class PlaySession {
public:
    using Clock = std::chrono::steady_clock;

    /// `window` adjusts the window's options before it opens (the page asks for OpenGL ES).
    PlaySession(const PlayOptions& options, const backends::sdl::WindowOptions& window);
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    /// Steps the world by the real time since the last frame and shows the picture; false once
    /// the play should end (the window closed, the game quit, its seconds over).
    bool frame();
    /// Waits out the rest of a frame that began at `frameBegin` where vsync does not pace the
    /// loop (and longer while the window is minimised).
    void restAfterFrame(Clock::time_point frameBegin);
    /// Writes the closing line and takes the game down; once.
    void end();

    engine::World& world();
    backends::sdl::SdlWindow& window() { return *window_; }
    /// Opens the sound output now (the page does it at the first touch).
    void openSound();

private:
    PlayOptions options_;
    Clock::time_point started_;
    Clock::time_point last_;
    Clock::time_point deadline_;
    double shortestFrameMs_ = 0;
    bool first_ = true;
    bool ended_ = false;
    FrameTimes frames_;
    // Declared in the order they are made; taken down the other way round: the renderer while the
    // context and the world are there, the world before the sound device and the window.
    std::unique_ptr<PreferenceStore> store_;
    std::unique_ptr<backends::sdl::SdlWindow> window_;
    std::unique_ptr<backends::sdl::SdlMixerAudio> audio_;
    std::unique_ptr<GameWorld> game_;
    std::unique_ptr<backends::sdl::SdlUrlOpener> urls_;
    std::unique_ptr<backends::sdl::SdlShareSheet> shareSheet_;
    backends::sdl::SdlInput* events_ = nullptr;  // owned by the world as its input source
    backends::SqlitePrefs* prefs_ = nullptr;     // owned by the world as its store
    Autopilot* autopilot_ = nullptr;             // likewise
    std::unique_ptr<backends::sdl::GlRenderer> renderer_;
};

}  // namespace app
