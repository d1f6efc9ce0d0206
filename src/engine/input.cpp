// Input: per-frame reset of edges, motion and taps.
#include "engine_api/input.h"

namespace engine {

void Input::beginFrame() {
    if (!held_) consumed_ = false;
    down_ = up_ = false;
    back_ = false;
    mouseX_ = 0;
    buttonTaps_.clear();
    screenTaps_.clear();
    focus_.reset();
    pause_.reset();
}

void Input::setHeld(bool held) {
    if (held && !held_) down_ = true;
    if (!held && held_) up_ = true;
    held_ = held;
}

}  // namespace engine
