// SDL events to the input model.
#include "backends/sdl/sdl_input.h"

#include <cmath>
#include <utility>

#include "backends/sdl/sdl_window.h"

namespace backends::sdl {

// Drains SDL's queue through handle, which updates the press state and queues, then hands the
// input model the final held state and at most one focus and one pause change.
void SdlInput::poll(engine::Input& input, const engine::Time&) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, input);
    input.setHeld(held_);
    // One change per poll: if focus is lost and regained within a single poll, the queue holds
    // false, true; this poll passes on false and the next one true, so neither is overwritten.
    if (!focusChanges_.empty()) {
        input.setFocusChange(focusChanges_.front());
        focusChanges_.pop_front();
    }
    if (!pauseChanges_.empty()) {
        input.setPauseChange(pauseChanges_.front());
        pauseChanges_.pop_front();
    }
}

// Mouse events come in window points; at 2 pixels per point, (100, 50) becomes (200, 100), the
// same space touches are scaled to.
engine::Vec2 SdlInput::fromWindowPoints(int x, int y) const {
    // Drawable pixels of the whole window, which the UI covers.
    return {static_cast<float>(x) * window_.pixelsPerPointX(), static_cast<float>(y) * window_.pixelsPerPointY()};
}

void SdlInput::handle(const SDL_Event& e, engine::Input& input) {
    // Touches come in fractions of the whole window, which the UI covers.
    int drawableW = 0, drawableH = 0;
    SDL_GL_GetDrawableSize(window_.handle(), &drawableW, &drawableH);
    const float w = static_cast<float>(drawableW), h = static_cast<float>(drawableH);
    // A touch at x 0.5 on a 1080 pixel wide drawable lands at 540.
    const auto touch = [&](float x, float y) { return engine::Vec2{x * w, y * h}; };
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        pauseChanges_.push_back(true);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        pauseChanges_.push_back(false);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.windowID == window_.id()) windowEvent(e.window, input);
        break;
    case SDL_KEYDOWN:
        // A phone's back button arrives as AC_BACK; Escape stands in for it on the desktop.
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) input.pressBack();
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Mouse events SDL makes from touches are skipped because the finger cases handle those
        // touches; while a finger holds the press, the real mouse is ignored too.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !finger_)
            press(fromWindowPoints(e.button.x, e.button.y), input);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !finger_)
            release(fromWindowPoints(e.button.x, e.button.y), input);
        break;
    case SDL_MOUSEMOTION:
        // The relative motion is scaled to drawable pixels, as the finger's dx is, so both feed
        // move in one unit.
        if (e.motion.which != SDL_TOUCH_MOUSEID && !finger_)
            move(fromWindowPoints(e.motion.x, e.motion.y),
                 static_cast<float>(e.motion.xrel) * window_.pixelsPerPointX(), input);
        break;
    case SDL_FINGERDOWN:
        // Touches SDL makes up from the mouse are the mouse's own press, already counted.
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        // Only the finger that starts a press is remembered. Further fingers, or one landing while
        // the mouse button is held, never match finger_, so their motion and lifting are ignored.
        if (!held_) {
            finger_ = e.tfinger.fingerId;
            press(touch(e.tfinger.x, e.tfinger.y), input);
        }
        break;
    case SDL_FINGERMOTION:
        if (finger_ && *finger_ == e.tfinger.fingerId) move(touch(e.tfinger.x, e.tfinger.y), e.tfinger.dx * w, input);
        break;
    case SDL_FINGERUP:
        if (finger_ && *finger_ == e.tfinger.fingerId) {
            release(touch(e.tfinger.x, e.tfinger.y), input);
            finger_.reset();
        }
        break;
    default:
        break;
    }
}

void SdlInput::press(engine::Vec2 at, engine::Input& input) {
    if (held_) return;
    held_ = true;
    downAt_ = at;
    travel_ = 0;
    input.setPointerPosition(at);
    // Set now, not at the end of the poll, so a press and release within one frame still
    // shows as a press to the UI step.
    input.setHeld(true);
}

// The pointer follows the mouse even with nothing held; motion and travel count only during a
// press.
void SdlInput::move(engine::Vec2 to, float dx, engine::Input& input) {
    input.setPointerPosition(to);
    if (!held_) return;
    input.addMotionX(dx);
    // Keeps the farthest distance from the press point, not the latest: a drag 30 pixels out and
    // back still counts as 30.
    travel_ = std::max(travel_, std::hypot(to.x - downAt_.x, to.y - downAt_.y));
}

// Does nothing without a press, so a button or finger lifted after focus loss ended the press
// gives no tap.
void SdlInput::release(engine::Vec2 at, engine::Input& input) {
    if (!held_) return;
    held_ = false;
    input.setPointerPosition(at);
    input.setHeld(false);
    travel_ = std::max(travel_, std::hypot(at.x - downAt_.x, at.y - downAt_.y));
    // A tap needs travel strictly below kTapSlop for the whole press, including the release point.
    if (travel_ < kTapSlop) input.tapScreen(at);
}

void SdlInput::windowEvent(const SDL_WindowEvent& e, engine::Input& input) {
    switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
        if (window_.refreshSize()) resized_ = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        focusChanges_.push_back(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        focusChanges_.push_back(false);
        // The press is dropped without going through release, so losing focus cannot produce a
        // tap.
        if (held_) {
            held_ = false;
            finger_.reset();
            input.setHeld(false);
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // minimized_ pairs the changes: repeated minimise events queue one pause, and maximising a
        // window that was not minimised queues no resume.
        if (!minimized_) pauseChanges_.push_back(true);
        minimized_ = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (minimized_) pauseChanges_.push_back(false);
        minimized_ = false;
        window_.refreshSize();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        quit_ = true;
        break;
    default:
        break;
    }
}

}  // namespace backends::sdl
