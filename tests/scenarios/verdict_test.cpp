// Verdicts at their boundaries, in the real game: the autopilot ends level 0 (60 kg required) a
// given number of kilograms off, and the banner, the offer and the special-food step follow.
#include <cmath>

#include <gtest/gtest.h>

#include "game_run.h"

namespace scenario {
namespace {

struct VerdictCase {
    float offset;  // reading minus required weight
    const char* verdict;
    bool offer;  // the rewarded-ad offer instead of the step
};

class Verdicts : public testing::TestWithParam<VerdictCase> {};

TEST_P(Verdicts, TheReadingsDistanceFromTheGoalNamesTheVerdictAndDecidesTheStep) {
    const VerdictCase c = GetParam();
    GameRun run({.autopilot = {{"offset", c.offset}, {"offer", "decline"}}});
    ASSERT_TRUE(run.playLevels(1));
    const app::LevelReport& r = run.pilot().reports().front();
    EXPECT_EQ(r.required, 60);
    EXPECT_FLOAT_EQ(r.reading, 60 + c.offset);
    EXPECT_EQ(r.verdict, c.verdict);
    EXPECT_EQ(run.shownAt("spclitem").has_value(), c.offer);
    // A granted step is stored; a declined offer leaves the display as it was. Either way the
    // level is complete.
    EXPECT_EQ(run.world().prefs().getInt("SF", -1), c.offer ? 0 : 1);
    EXPECT_EQ(run.world().prefs().getInt("LEVEL", -1), 1);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, Verdicts,
                         testing::Values(VerdictCase{0, "PERFECT BODY", false}, VerdictCase{10, "NICE BODY", false},
                                         VerdictCase{-20, "GOOD FIT", false},
                                         VerdictCase{30, "ACCEPTABLE RESULT", false},
                                         VerdictCase{-40, "ACCEPTABLE RESULT", false},
                                         VerdictCase{50, "JUST MISS", false}, VerdictCase{70, "JUST MISS", false},
                                         VerdictCase{80, "MISSED", true}),
                         [](const testing::TestParamInfo<VerdictCase>& i) {
                             const int kg = static_cast<int>(std::lround(i.param.offset));
                             return (kg < 0 ? "Under" : "Over") + std::to_string(std::abs(kg));
                         });

TEST(Verdicts, AMissedWeighInDeclinedCompletesTheLevelAtOnceWithoutAStep) {
    GameRun run({.autopilot = {{"aim", "miss"}, {"offer", "decline"}}});
    ASSERT_TRUE(run.runUntil([&] { return GameRun::screen(&UIMANAGER::spclitem); }, 60));
    const double offer = run.now();
    ASSERT_TRUE(run.runUntil([&] { return GameRun::screen(&UIMANAGER::levelcomplete); }, 5));
    // The autopilot answers after its reaction time (it sees the panel a frame after it comes
    // up); nothanks brings the level-complete screen in the same frame.
    const double declined = *run.firstAt("tap", {{"button", "nothanks"}});
    EXPECT_GE(declined, offer + 0.5 - kFrame);
    EXPECT_LE(declined, offer + 0.5 + 3 * kFrame);
    EXPECT_NEAR(run.now(), declined, 1e-3);
    EXPECT_TRUE(GameRun::screen(&UIMANAGER::rawimage));
    EXPECT_FALSE(GameRun::screen(&UIMANAGER::spclitem));
    EXPECT_EQ(run.world().prefs().getInt("SF", -1), 0);
    EXPECT_EQ(run.world().prefs().getInt("LEVEL", -1), 1);
}

}  // namespace
}  // namespace scenario
