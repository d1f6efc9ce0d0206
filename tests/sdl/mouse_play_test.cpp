// A level played with the mouse alone, through SDL's own events: a click on the start panel, a
// held drag to steer, clicks on the offer and on NEXT, and the next level comes up.
#include <SDL.h>
#include <gtest/gtest.h>

#include "game/gamemanager.h"
#include "game/player.h"
#include "mouse_clicks.h"

namespace sdltest {
namespace {

class MousePlay : public MouseGamePictures {
protected:
    void SetUp() override {
        MouseGamePictures::SetUp();
        useSdlInput();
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
