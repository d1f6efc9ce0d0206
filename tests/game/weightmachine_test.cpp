// Weightmachine: needle and marker positions, the weighing swing with its haptic pulse, and the
// verdict for each distance from the required weight.
#include "level_scene.h"

using leveltest::kStep;
using leveltest::Level;

namespace {

engine::Object& reader(Level& level) { return *level.world().find("reader"); }

}  // namespace

TEST(WeightMachine, NeedleAndMarkerShowTheRequiredWeightDuringTheIntro) {
    Level level;
    level.load();
    // No level is stored, so the required weight is the 60 of level 0: the needle sits at 60 *
    // -0.65 = -39 and the marker at 60 * 0.032 = 1.92.
    EXPECT_FLOAT_EQ(reader(level).localPosition().x, 60 * -0.65f);
    EXPECT_FLOAT_EQ(level.world().find("average")->localPosition().x, 60 * 0.032f);
    level.world().findObjectOfType<Weightmachine>()->reset();
    level.frame();
    EXPECT_FLOAT_EQ(reader(level).localPosition().x, 0);
}

struct VerdictCase {
    float weight;
    int required;
    const char* text;
};

class WeightMachineVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(WeightMachineVerdict, DistanceFromTheGoalNamesTheVerdict) {
    const VerdictCase c = GetParam();
    Level level;
    level.load();
    level.run(5.5);
    // Set after load(), because loading chooses a required weight of its own.
    level.mm().weightrequired = c.required;
    level.gm().TOTALWEIGHT = c.weight;
    level.world().findObjectOfType<Weightmachine>()->checkweight();
    // Just past the 2 s swing, when the needle rests and the verdict is shown.
    level.run(2.05);
    EXPECT_TRUE(level.ui().cheerup->activeSelf());
    EXPECT_EQ(level.ui().cheers->text(), c.text) << "weight " << c.weight << ", required " << c.required;
    // The needle shows the weight with 20 added: 40 kg rests at 60 * -0.65 = -39.
    EXPECT_NEAR(reader(level).localPosition().x, (c.weight + 20) * -0.65f, 1e-3);
}

// The verdict depends on d = |weight + 20 - required|: under 10 is perfect, and new verdicts start
// at 10, 20, 30, 50 and 80. 49.9 + 20 - 60 = 9.9 is still perfect, and 50 gives 10, a nice body.
// 40 against 70 gives -10 and lands there too, so the sign does not matter.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, WeightMachineVerdict,
    ::testing::Values(VerdictCase{40, 60, "PERFECT BODY"}, VerdictCase{49.9f, 60, "PERFECT BODY"},
                      VerdictCase{50, 60, "NICE BODY"}, VerdictCase{40, 70, "NICE BODY"},
                      VerdictCase{30, 60, "NICE BODY"}, VerdictCase{59.9f, 60, "NICE BODY"},
                      VerdictCase{60, 60, "GOOD FIT"}, VerdictCase{69.9f, 60, "GOOD FIT"},
                      VerdictCase{70, 60, "ACCEPTABLE RESULT"}, VerdictCase{89.9f, 60, "ACCEPTABLE RESULT"},
                      VerdictCase{90, 60, "JUST MISS"}, VerdictCase{119.9f, 60, "JUST MISS"},
                      VerdictCase{120, 60, "MISSED"}, VerdictCase{0, 100, "MISSED"},
                      VerdictCase{140, 20, "MISSED"}));

TEST(WeightMachine, WeighingPulsesDuringTheSwingThenShowsTheVerdictAndHandsOverAfterFourSeconds) {
    Level level;
    level.load();
    level.run(5.5);
    // 0 kg against 100 gives d = |0 + 20 - 100| = 80, the smallest distance that counts as missed.
    level.mm().weightrequired = 100;
    level.gm().TOTALWEIGHT = 0;
    const double t0 = level.now();
    level.world().findObjectOfType<Weightmachine>()->checkweight();
    EXPECT_TRUE(level.gm().vibrate);
    EXPECT_EQ(level.times("sound", "clip", "weightcheck").size(), 1u);
    // Stops between the hand-over at 4 s and the offer at 5 s, so spclitem is still hidden when it
    // is first checked.
    level.run(4.5);

    const auto pulses = level.times("haptic", "pattern", "medium");
    ASSERT_FALSE(pulses.empty());
    EXPECT_NEAR(pulses.front() - t0, kStep, 1e-4);
    EXPECT_LT(pulses.back() - t0, 2.0);
    EXPECT_GE(pulses.size(), 10u);
    EXPECT_NEAR(level.lastActive("cheerup", true) - t0, 2.0, kStep + 1e-4) << "banner when the pulses stop";
    EXPECT_NEAR(level.lastActive("PE", true) - t0, 2.0, kStep + 1e-4);
    EXPECT_FLOAT_EQ(reader(level).localPosition().x, -13) << "0 kg + 20 on the scale";
    EXPECT_EQ(level.ui().cheers->text(), "MISSED");
    EXPECT_FALSE(level.ui().spclitem->activeSelf());
    level.run(1);
    EXPECT_TRUE(level.ui().spclitem->activeSelf()) << "d = 80: the offer";
    EXPECT_NEAR(level.lastActive("spclitem", true) - t0, 5.0, kStep + 1e-4) << "checkweight at 4 s, its move 1 s";
}
