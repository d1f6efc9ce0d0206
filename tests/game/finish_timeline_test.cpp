// The end of a successful run, from the finish trigger to the level-complete screen, and the
// burst into the level-fail screen: the components' timings together.
#include "level_scene.h"

using leveltest::kStep;
using leveltest::Level;

namespace {

// The tolerance for event times: one frame either way, plus a little for rounding in the summed
// clock.
constexpr double kFrame = kStep + 1e-4;

// Plays a level through to the finish and on to its end screens in the constructor. The tests then
// read the recorded events as seconds after the contact, t0.
struct Timeline {
    Level level;
    double t0 = 0;
    explicit Timeline(int startSteps, float weight) {
        // Set before the level loads, so that it starts with this value; 0 and 2 select the
        // endings without and with an unlock.
        level.prefs().setInt("SF", startSteps);
        level.load();
        level.run(5.5);
        level.ui().starttoplay();
        level.run(1);
        // Replaces whatever the run gathered, just before the finish. The scale reads 20 more than
        // this: 40 gives 60 kg and 120 gives 140 kg.
        level.gm().TOTALWEIGHT = weight;
        t0 = level.now() + kStep;  // the contact comes in the next frame
        level.finish();
        // The latest event checked comes at 12.1 s, so 14 s records them all.
        level.run(14);
    }
    double at(const std::string& obj, bool on) const { return level.lastActive(obj, on) - t0; }
};

}  // namespace

// The stages build on one another: the swing starts at 2 s, the needle stops at 4, the glass
// follows at 7 and stops at 8.8, and the screen comes one second later at 9.8. Lengthening one
// stage moves those after it.
TEST(FinishTimeline, CloseResultWithoutUnlock) {
    Timeline run(0, 40);  // reads 60 kg, the goal of level 0
    Level& l = run.level;
    EXPECT_NEAR(l.times("haptic", "pattern", "success").front() - run.t0, 0, kFrame);
    EXPECT_NEAR(run.at("Hud", false), 0, kFrame);
    EXPECT_NEAR(l.times("anim", "value", 7).front() - run.t0, 2, kFrame);
    EXPECT_NEAR(l.times("sound", "clip", "weightcheck").front() - run.t0, 2, kFrame);
    const auto pulses = l.times("haptic", "pattern", "medium");
    ASSERT_FALSE(pulses.empty());
    EXPECT_NEAR(pulses.front() - run.t0, 2 + kStep, kFrame);
    EXPECT_NEAR(run.at("cheerup", true), 4, kFrame);
    EXPECT_NEAR(run.at("PE", true), 4, kFrame) << "shown when the needle stops";
    EXPECT_EQ(l.ui().cheers->text(), "PERFECT BODY");
    EXPECT_NEAR(run.at("cheerup", false), 7, kFrame);
    for (double t : pulses) EXPECT_FALSE(t - run.t0 > 4 + kFrame && t - run.t0 < 7) << "no pulse between the swing and the glass";
    EXPECT_LE(pulses.back() - run.t0, 8.8 + kFrame) << "the glass stops at 8.8";
    // Together with the line above this puts the last pulse between 8.55 and 8.8 s, so the pulses
    // must go on nearly until the glass stops.
    EXPECT_GT(pulses.back() - run.t0, 8.55);
    EXPECT_NEAR(run.at("levelcomplete", true), 9.8, kFrame);
    EXPECT_NEAR(run.at("mycamera", true), 9.8, kFrame);
    EXPECT_FALSE(l.ui().spclitem->activeSelf());
    const int dance = l.action();
    EXPECT_TRUE(dance >= 8 && dance <= 12) << dance;
}

TEST(FinishTimeline, CloseResultWithUnlock) {
    Timeline run(2, 40);
    // The contact gives the first success pattern at 0 s, so the last one is taken here. The
    // unlock puts the complete screen 2.3 s later than the 9.8 s without it.
    EXPECT_NEAR(run.level.times("haptic", "pattern", "success").back() - run.t0, 8.8, kFrame);
    EXPECT_NEAR(run.at("levelcomplete", true), 12.1, kFrame);
}

TEST(FinishTimeline, MissedResultWaitsForThePlayer) {
    Timeline run(0, 120);  // reads 140 kg, 80 from the goal
    Level& l = run.level;
    EXPECT_EQ(l.ui().cheers->text(), "MISSED");
    EXPECT_NEAR(run.at("spclitem", true), 7, kFrame);
    // Still hidden 14 s after the contact: a miss does not move on by itself.
    EXPECT_FALSE(l.ui().levelcomplete->activeSelf());
    EXPECT_EQ(l.prefs().getInt("SF", -1), 0);

    l.ui().nothanks();
    // No frame is run after nothanks, so these changes must happen within the call itself.
    EXPECT_FALSE(l.ui().spclitem->activeSelf());
    EXPECT_TRUE(l.ui().levelcomplete->activeSelf()) << "at once, without the one-second delay";
    EXPECT_EQ(l.prefs().getInt("LEVEL", -1), 1);
    EXPECT_EQ(l.times("sound", "clip", "buttonsound").size(), 1u);
    EXPECT_EQ(l.times("sound", "clip", "lc").size(), 1u);
}
