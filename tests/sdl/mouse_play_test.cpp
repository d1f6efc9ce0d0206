// A level played with the mouse alone, through SDL's own events: a click on the start panel, a
// held drag to steer, clicks on the offer and on NEXT, and the next level comes up.
#include <SDL.h>
#include <gtest/gtest.h>

#include "backends/sdl/sdl_input.h"
#include "game/gamemanager.h"
#include "game/player.h"
#include "game_pictures.h"

namespace sdltest {
namespace {

class MousePlay : public GamePictures {
protected:
    void SetUp() override {
        GamePictures::SetUp();
        world().setInputSource(std::make_unique<backends::sdl::SdlInput>(*window));
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void button(bool down, engine::Vec2 at) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window->id();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(at.x);
        e.button.y = static_cast<int>(at.y);
        push(e);
    }
    void move(engine::Vec2 at, int xrel) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window->id();
        e.motion.x = static_cast<int>(at.x);
        e.motion.y = static_cast<int>(at.y);
        e.motion.xrel = xrel;
        e.motion.state = SDL_BUTTON_LMASK;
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

TEST_F(MousePlay, ALevelFromTheStartPanelToTheNextLevel) {
    ASSERT_TRUE(runUntil([&] { return shown("startpanel"); }, 30));
    const int level = world().prefs().getInt("LEVEL", -1);
    clickOn("taptoplay");
    ASSERT_TRUE(runUntil([&] { return shown("Hud"); }, 1)) << "the click started the run";
    GAMEMANAGER* gm = GAMEMANAGER::inst.get();
    ASSERT_TRUE(gm && gm->GAMERUNNING);

    // Hold the button and sweep from side to side: the runner follows the drag.
    engine::Object* runner = gm->PLAYER.get() ? &gm->PLAYER->object() : nullptr;
    ASSERT_NE(runner, nullptr);
    engine::Vec2 at{kWidth * 0.5f, kHeight * 0.7f};
    button(true, at);
    float leftmost = 1e9f, rightmost = -1e9f;
    for (int f = 0; f < 240; ++f) {
        const int dx = (f / 40) % 2 == 0 ? 3 : -3;
        at.x += static_cast<float>(dx);
        move(at, dx);
        world().step(kStep);
        leftmost = std::min(leftmost, runner->position().x);
        rightmost = std::max(rightmost, runner->position().x);
    }
    button(false, at);
    EXPECT_GT(rightmost - leftmost, 0.3f) << "the drag steered the runner";

    ASSERT_TRUE(runUntil([&] { return shown("cheerup") || shown("levelfail"); }, 120));
    ASSERT_FALSE(shown("levelfail"));
    ASSERT_TRUE(runUntil([&] { return shown("spclitem") || shown("levelcomplete"); }, 30));
    if (shown("spclitem")) clickOn("nothanks");
    ASSERT_TRUE(runUntil([&] { return shown("levelcomplete") && shown("NEXT"); }, 30));
    EXPECT_EQ(world().prefs().getInt("LEVEL", -1), level + 1) << "the level counts as done";

    runUntil([] { return false; }, 0.5);
    clickOn("NEXT");
    ASSERT_TRUE(runUntil([&] { return !shown("levelcomplete") && shown("startpanel"); }, 30))
        << "the next level's start panel";
}

}  // namespace
}  // namespace sdltest
