// The real game in a window that takes SDL's own mouse events: the tests push button events
// into SDL's queue and the game reads them through SdlInput, as it does when played.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backends/sdl/sdl_input.h"
#include "game_pictures.h"

namespace sdltest {

class MouseGamePictures : public GamePictures {
protected:
    /// Makes the window's SDL events the game's input, with nothing left over in the queue.
    void useSdlInput() {
        world().setInputSource(std::make_unique<backends::sdl::SdlInput>(*window));
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    /// The left button pressed or released at `at` (window pixels).
    void button(bool down, engine::Vec2 at) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window->id();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(at.x);
        e.button.y = static_cast<int>(at.y);
        push(e);
    }
    /// A click in the middle of a named UI object, over two frames.
    void clickOn(const std::string& name) {
        const engine::Vec2 c = rectOf(name).center();
        button(true, c);
        world().step(kStep);
        button(false, c);
        world().step(kStep);
    }
};

}  // namespace sdltest
