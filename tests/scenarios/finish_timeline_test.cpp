// The end of a level as the player sees it, in the real game: from entering the finish trigger to
// the level-complete screen, and from a burst to the level-fail screen.
#include <gtest/gtest.h>

#include "game/camfollow.h"
#include "game/player.h"
#include "game/weightmachine.h"
#include "game_run.h"

namespace scenario {
namespace {

bool ragdolled() {
    GAMEMANAGER* gm = GAMEMANAGER::inst.get();
    return gm && gm->PLAYER && gm->PLAYER->isragdolled;
}

// Game time of the finish of the n-th level played (the HUD goes off as the trigger is entered).
double finishOf(GameRun& run, int n) {
    auto hudOff = run.lines("active", {{"obj", "Hud"}, {"on", false}});
    return hudOff.at(static_cast<std::size_t>(n))["t"].get<double>();
}

TEST(FinishTimeline, EveryStepOfTheWeighInComesWithinOneFrameOfItsTime) {
    // Three levels from a fresh start: two ordinary special-food steps, then the unlock.
    GameRun run;
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_TRUE(run.runUntil([&] {
            return run.lines("active", {{"obj", "Hud"}, {"on", false}}).size() > std::size_t(level);
        }));
        const double t0 = finishOf(run, level);
        const bool unlock = level == 2;

        // t = 0: success haptic, run flag off.
        expectWithinFrame(run.firstAt("haptic", {{"pattern", "success"}}, t0 - kFrame), t0, "success haptic");
        EXPECT_FALSE(GameRun::running());
        // The music fades out over 1 s, the character slides to the middle over 0.8 s, and the
        // runner stands on the scale 2 s after the finish.
        engine::Object& runner = *GAMEMANAGER::inst->PLAYER->object().parent();
        run.runUntil([&] { return run.now() >= t0 + 1 + kStep / 2; });
        EXPECT_EQ(Mainmanager::inst->musicaudiosource->volume(), 0);
        EXPECT_NEAR(GAMEMANAGER::inst->PLAYER->object().localPosition().x, 0, 1e-4f);
        run.runUntil([&] { return run.now() >= t0 + 2 + kStep / 2; });
        const engine::Vec3 onScale = GAMEMANAGER::inst->weightmachine->position();
        EXPECT_LT(engine::Vec3::distance(runner.position(), onScale + engine::Vec3{0, 0, -0.25f}), 1e-3f);

        // t = 6: checkweight moves the rig. It rests from the end of the side move (t = 2) on.
        run.runUntil([&] { return run.now() >= t0 + 5.5; });
        engine::Object& rig = camfollow::inst->object();
        const engine::Vec3 resting = rig.position();
        ASSERT_TRUE(run.runUntil([&] { return engine::Vec3::distance(rig.position(), resting) > 1e-4f; }, 2));
        EXPECT_NEAR(run.now(), t0 + 6, kFrame) << "rig moves in front of the scale";

        ASSERT_TRUE(run.runUntil([&] { return GameRun::screen(&UIMANAGER::levelcomplete); }, 10));
        run.step();

        // t = 2: standing on the scale, weighing starts.
        expectWithinFrame(run.firstAt("anim", {{"obj", "character"}, {"param", "action"}, {"value", 7}}, t0), t0 + 2,
                          "action 7");
        expectWithinFrame(run.firstAt("sound", {{"clip", "weightcheck"}}, t0), t0 + 2, "weighing sound");
        expectWithinFrame(run.firstAt("haptic", {{"pattern", "medium"}}, t0), t0 + 2, "first pulse of the needle");
        // t = 4: verdict and effect; the needle's pulses stop.
        expectWithinFrame(run.shownAt("cheerup", true, t0), t0 + 4, "verdict banner");
        expectWithinFrame(run.shownAt("PE", true, t0), t0 + 4, "scale effect");
        auto pulses = run.lines("haptic", {{"pattern", "medium"}}, t0);
        double lastNeedlePulse = 0;
        for (auto& p : pulses)
            if (p["t"].get<double>() < t0 + 6) lastNeedlePulse = p["t"].get<double>();
        EXPECT_GT(lastNeedlePulse, t0 + 4 - 0.2 - kFrame);
        EXPECT_LT(lastNeedlePulse, t0 + 4 + kFrame);
        // t = 7: banner hidden, the glass starts (the step is stored at once).
        expectWithinFrame(run.shownAt("cheerup", false, t0), t0 + 7, "banner hidden");
        expectWithinFrame(run.firstAt("prefs", {{"key", "SF"}, {"value", level + 1}}, t0), t0 + 7, "special-food step");
        // t = 8.8: the glass stops: its pulses end; on the third step the unlock begins.
        double lastGlassPulse = 0;
        for (auto& p : pulses)
            if (p["t"].get<double>() > t0 + 6) lastGlassPulse = p["t"].get<double>();
        EXPECT_GT(lastGlassPulse, t0 + 8.8 - 0.2 - kFrame);
        EXPECT_LT(lastGlassPulse, t0 + 8.8 + kFrame);
        if (unlock) {
            expectWithinFrame(run.firstAt("sound", {{"clip", "unlockfood"}}, t0), t0 + 8.8, "unlock sound");
            expectWithinFrame(run.firstAt("prefs", {{"key", "SFUNLOCKED"}, {"value", 1}}, t0), t0 + 8.8,
                              "unlock stored");
        } else {
            EXPECT_FALSE(run.firstAt("sound", {{"clip", "unlockfood"}}, t0));
        }
        // t = 9.8 (12.1 with an unlock): level complete and the dance.
        const double complete = t0 + (unlock ? 12.1 : 9.8);
        expectWithinFrame(run.shownAt("levelcomplete", true, t0), complete, "level complete");
        expectWithinFrame(run.shownAt("rawimage", true, t0), complete, "dance picture");
        expectWithinFrame(run.firstAt("prefs", {{"key", "LEVEL"}, {"value", level + 1}}, t0), complete, "level stored");
        // A reading on the goal puts the needle right over the goal marker of the dial.
        Weightmachine* scale = run.world().findObjectOfType<Weightmachine>();
        ASSERT_EQ(UIMANAGER::inst->cheers->text(), "PERFECT BODY");
        EXPECT_NEAR(scale->reader->position().x, scale->average->position().x, 1e-3f);
    }
}

TEST(FinishTimeline, ABurstShowsTheLevelFailScreenOneSecondLaterAndRetryPlaysTheSameLevel) {
    GameRun run({.autopilot = {{"aim", "burst"}}});
    ASSERT_TRUE(run.runUntil([&] { return ragdolled(); }, 40));
    const double burst = run.now();
    EXPECT_FALSE(GameRun::running());
    expectWithinFrame(run.firstAt("sound", {{"clip", "lf"}}), burst, "fail sound");

    ASSERT_TRUE(run.runUntil([&] { return GameRun::screen(&UIMANAGER::levelfail); }, 3));
    EXPECT_NEAR(run.now(), burst + 1, kFrame);
    EXPECT_FALSE(GameRun::screen(&UIMANAGER::Hud));
    // The ragdoll has fallen: the hips lie near the ground, away from their running height.
    engine::Object* hips = GAMEMANAGER::inst->PLAYER->object().find("hips");
    ASSERT_NE(hips, nullptr);
    EXPECT_LT(hips->position().y, 0.5f);
    EXPECT_EQ(run.world().prefs().getInt("LEVEL", -1), 0);

    // The autopilot answers with retry: the same level is built again, at once.
    const auto before = run.world().trace().linesOf("scene").size();
    ASSERT_TRUE(run.runUntil([&] { return run.world().trace().linesOf("scene").size() > before; }, 3));
    EXPECT_EQ(run.world().prefs().getInt("LEVEL", -1), 0);
    EXPECT_EQ(Mainmanager::inst->weightrequired, 60);
    EXPECT_FALSE(run.firstAt("active", {{"obj", "levelcomplete"}, {"on", true}}));
}

}  // namespace
}  // namespace scenario
