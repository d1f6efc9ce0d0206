// Power-ups picked up one during the other, in the real game: the autopilot is told to take a
// hoverboard and then, one row later, dumbbells (and the other way round), and the props and
// the character's "action" follow the later pickup.
#include <string>

#include <gtest/gtest.h>

#include "game/player.h"
#include "game_run.h"
#include "engine_api/mesh.h"

namespace scenario {
namespace {

std::optional<double> actionAt(GameRun& run, int value, double after) {
    return run.firstAt("anim", {{"obj", "character"}, {"param", "action"}, {"value", value}}, after);
}

TEST(PowerUps, DumbbellsDuringTheHoverboardReplaceItAndRunTheirOwnTwoAndAHalfSeconds) {
    // Level 4's template opens with a hoverboard (second row, right) and dumbbells (third row, left).
    GameRun run({.prefs = {{"LEVEL", 4}}, .autopilot = {{"route", {1, 2, 0}}}});
    ASSERT_TRUE(run.runUntil([&] { return run.shownAt("dumbell1").has_value(); }, 30));
    const double board = *run.shownAt("hoverboard");
    const double bells = *run.shownAt("dumbell1");
    EXPECT_NEAR(bells - board, 6 / 7.2, 2 * kFrame) << "one row apart";
    expectWithinFrame(actionAt(run, 3, board - kFrame), board, "riding the board");
    expectWithinFrame(run.shownAt("hoverboard", false, board), bells, "board hidden at the dumbbell pickup");
    expectWithinFrame(run.shownAt("dumbell2", true, board), bells, "second dumbbell");
    expectWithinFrame(actionAt(run, 2, board), bells, "dumbbell curls");

    // 2.5 s after the board the power-up is still on: the first routine was cancelled.
    run.runUntil([&] { return run.now() >= board + 2.6; });
    EXPECT_TRUE(GAMEMANAGER::inst->onhoverboard);
    EXPECT_FALSE(actionAt(run, 1, board).has_value());
    // The dumbbells' colour is the pickup's.
    PLAYER* player = GAMEMANAGER::inst->PLAYER.get();
    auto* renderer = player->dumbell1->getComponent<engine::MeshRenderer>();
    EXPECT_EQ(renderer->drawnMaterial()->color(), (engine::Color{0.6f, 0.2f, 0.85f, 1}));

    run.runUntil([&] { return run.now() >= bells + 2.6; });
    expectWithinFrame(actionAt(run, 1, board), bells + 2.5, "back to running");
    expectWithinFrame(run.shownAt("dumbell1", false, bells), bells + 2.5, "dumbbells put away");
    EXPECT_FALSE(GAMEMANAGER::inst->onhoverboard);
    EXPECT_FALSE(run.shownAt("hoverboard", true, board + kFrame).has_value());
}

TEST(PowerUps, TheHoverboardDuringDumbbellsReplacesThem) {
    // Level 2's second section has dumbbells (middle) and then a hoverboard (right).
    GameRun run({.prefs = {{"LEVEL", 2}},
                 .autopilot = {{"route", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 2}}}});
    // (An earlier hoverboard of the first section may be taken too; the one that counts comes
    // after the dumbbells.)
    ASSERT_TRUE(run.runUntil(
        [&] { return run.shownAt("dumbell1") && run.shownAt("hoverboard", true, *run.shownAt("dumbell1")); }, 30));
    const double bells = *run.shownAt("dumbell1");
    const double board = *run.shownAt("hoverboard", true, bells);
    EXPECT_NEAR(board - bells, 6 / 7.2, 2 * kFrame);
    expectWithinFrame(run.shownAt("dumbell1", false, bells), board, "dumbbells hidden");
    expectWithinFrame(actionAt(run, 3, bells), board, "riding the board");
    run.runUntil([&] { return run.now() >= board + 2.6; });
    expectWithinFrame(actionAt(run, 1, bells), board + 2.5, "back to running");
    expectWithinFrame(run.shownAt("hoverboard", false, board), board + 2.5, "board put away");
}

}  // namespace
}  // namespace scenario
