// Mouse, touch and window events as the game's input: the held pointer, "Mouse X" motion,
// taps handed to the UI, focus and minimise changes, resizes and the request to quit.
#pragma once

#include <deque>
#include <optional>
#include <utility>

#include <SDL.h>

#include "engine_api/input.h"

namespace backends::sdl {

class SdlWindow;

/// The input source of the windowed game. Each frame it drains SDL's event queue.
///
/// The primary pointer is the left mouse button or the first finger down (mouse events that
/// SDL makes up from touches, and touches it makes up from the mouse, are ignored, so a press
/// counts once). While it is held, its
/// horizontal motion in drawable pixels goes to `Input::addMotionX` (which applies the
/// sensitivity). A press released within `kTapSlop` pixels of where it went down is a tap at
/// the release point, handed to the UI through `Input::tapScreen`. Focus gained or lost and
/// minimise or restore (and a phone's background or foreground) become focus and pause
/// changes; two changes of one kind within a frame are delivered on successive frames. Losing
/// focus releases the pointer, since its release may never arrive. Escape (and a phone's back
/// button) is the platform's back action.
class SdlInput final : public engine::InputSource {
public:
    /// Travel in pixels below which a press counts as a tap.
    static constexpr float kTapSlop = 12;

    explicit SdlInput(SdlWindow& window) : window_(window) {}

    void poll(engine::Input& input, const engine::Time& time) override;
    /// Applies one event (poll calls it for each queued event).
    void handle(const SDL_Event& event, engine::Input& input);

    /// True once the window was closed or the application asked to quit.
    bool quitRequested() const { return quit_; }
    /// True when the window size changed since the last call (the Screen already follows it).
    bool takeResized() { return std::exchange(resized_, false); }

private:
    void press(engine::Vec2 at, engine::Input& input);
    void move(engine::Vec2 to, float dx, engine::Input& input);
    void release(engine::Vec2 at, engine::Input& input);
    engine::Vec2 fromWindowPoints(int x, int y) const;
    void windowEvent(const SDL_WindowEvent& e, engine::Input& input);

    SdlWindow& window_;
    bool quit_ = false;
    bool resized_ = false;
    bool held_ = false;
    bool minimized_ = false;
    std::optional<SDL_FingerID> finger_;
    engine::Vec2 downAt_;
    float travel_ = 0;
    std::deque<bool> focusChanges_, pauseChanges_;
};

}  // namespace backends::sdl
