// The burst seen: when the body goes past its limit a pop of the shirt's colour bursts from it
// and the camera shakes for a moment, while the level-fail screen still comes 1 s after the burst.
#include <gtest/gtest.h>

#include "engine_api/particles.h"
#include "game/player.h"
#include "game_run.h"

namespace scenario {
namespace {

TEST(BurstShow, ThePopAndTheShakeComeWithTheBurstAndTheFailScreenASecondLater) {
    GameRun run(RunOptions{.autopilot = {{"aim", "burst"}}});
    // Where the camera sits in the last frame before the burst.
    engine::Vec3 before;
    ASSERT_TRUE(run.runUntil(
        [&] {
            const bool burst = GAMEMANAGER::inst && GAMEMANAGER::inst->PLAYER && GAMEMANAGER::inst->PLAYER->isragdolled;
            if (!burst)
                if (engine::Object* c = run.world().find("Main Camera")) before = c->localPosition();
            return burst;
        },
        90));
    const double burst = run.now();
    engine::Object* camera = run.world().find("Main Camera");
    engine::Object* fx = run.world().find("burstfx");
    ASSERT_TRUE(camera && fx);
    run.step(3);
    auto* pop = fx->getComponent<engine::ParticleSystem>();
    ASSERT_NE(pop, nullptr);
    EXPECT_GT(pop->particleCount(), 30) << "the pop";
    EXPECT_NE(camera->localPosition().x, before.x) << "the shake";
    run.runFor(0.5);
    EXPECT_EQ(camera->localPosition().x, before.x) << "the camera back where it was";
    EXPECT_EQ(camera->localPosition().y, before.y);
    ASSERT_TRUE(run.runUntil([] { return GameRun::screen(&UIMANAGER::levelfail); }, 3));
    expectWithinFrame(run.shownAt("levelfail"), burst + 1.0, "the level-fail screen");
}

}  // namespace
}  // namespace scenario
