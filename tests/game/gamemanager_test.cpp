// GAMEMANAGER: the level intro, the start weight, weight bounds and the burst, the bar and body
// animation, the haptic pulse and the weigh-in decision.
#include <cmath>
#include <set>

#include "level_scene.h"

using leveltest::kStep;
using leveltest::Level;

namespace {
// The world z at which these tests expect the weight machine: 148.18 plus its offset of 2 within
// the stage, which makes 150.18.
constexpr float kMachineZ = 148.18f + leveltest::kMachineOffsetZ;
}

TEST(GameManager, IntroPlacesTheRigShowsTheGoalThenSweepsBackAndShowsTheStartPanel) {
    Level level;
    level.load();
    EXPECT_TRUE(level.ui().weightgoal->activeSelf());
    EXPECT_NEAR(level.rig().position().z, kMachineZ - 1.3f, 1e-3);
    EXPECT_NEAR(level.rig().position().y, 1.2f, 1e-4);
    // The reader moves -0.65 per unit of weight, so the goal of 60 puts it at -39.
    EXPECT_NEAR(level.world().find("reader")->localPosition().x, 60 * -0.65f, 1e-4);

    // Stops half a step short of 3 s, so that rounding in the clock cannot decide which frame
    // starts the sweep. The next two steps then cross it for certain.
    level.run(3.0 - level.now() - kStep / 2);
    EXPECT_TRUE(level.ui().weightgoal->activeSelf()) << "hidden only when the sweep begins, 3 s in";
    level.run(2 * kStep);
    EXPECT_FALSE(level.ui().weightgoal->activeSelf());
    EXPECT_FALSE(level.ui().startpanel->activeSelf());

    // The sweep lasts 2 s from the 3 s mark, so this run ends just after the start panel is due at
    // 5 s.
    level.run(2.1);
    EXPECT_TRUE(level.ui().startpanel->activeSelf());
    EXPECT_NEAR(level.lastActive("startpanel", true), 5.0 + kStep, kStep + 1e-4);
    EXPECT_NEAR(level.world().find("reader")->localPosition().x, 0, 1e-5) << "the needle goes back to zero";
    const engine::Vec3 p = level.rig().position();
    EXPECT_NEAR(p.x, 0, 1e-4);
    // Only the z comes from the offset: its y is 2.5, but the rig ends at 1.8.
    EXPECT_NEAR(p.y, 1.8f, 1e-4);
    EXPECT_NEAR(p.z, -4, 1e-3) << "the z of camfollow.offset";
    EXPECT_NEAR(engine::Quat::angle(level.rig().localRotation(), engine::Quat::euler({15, 0, 0})), 0, 0.05);
}

TEST(GameManager, StartWeightIsAWholeTenFrom20To100OnBarAndBody) {
    std::set<int> seen;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        // The start weight is drawn when the scene loads, so each sample needs a new Level with
        // its own seed.
        Level level(seed);
        level.load();
        const float w = level.gm().TOTALWEIGHT;
        EXPECT_GE(w, 20);
        EXPECT_LE(w, 100);
        EXPECT_FLOAT_EQ(std::fmod(w, 10.0f), 0);
        EXPECT_FLOAT_EQ(level.bar(), w);
        EXPECT_FLOAT_EQ(level.body(), w);
        seen.insert(static_cast<int>(w));
    }
    // Nine values are possible. The seeds are fixed, so this check gives the same result in each
    // run.
    EXPECT_TRUE(seen.contains(20) && seen.contains(100)) << "both ends of the range are drawn";
}

// Weights from 0 to 140 are accepted, both ends included. Anything above bursts the character,
// here already at 140.01, while a negative weight is ignored. NaN fails each comparison with a
// bound, so it has a case of its own, and it too is ignored.
struct BoundCase {
    float from;
    float to;
    enum Outcome { Accepted, Burst, Ignored } outcome;
};

class GameManagerBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(GameManagerBounds, WeightChangeIsTakenBurstsOrIsIgnored) {
    const BoundCase c = GetParam();
    Level level;
    level.load();
    level.ui().starttoplay();
    level.gm().TOTALWEIGHT = c.from;
    level.gm().changesize(c.to);
    level.run(0.5);
    switch (c.outcome) {
        case BoundCase::Accepted:
            EXPECT_FLOAT_EQ(level.gm().TOTALWEIGHT, c.to);
            EXPECT_TRUE(level.gm().GAMERUNNING);
            // Layer 1 is blended in proportion to the weight: 0 at weight 0, and fully at 140.
            EXPECT_FLOAT_EQ(level.anim().getLayerWeight(1), c.to / 140);
            break;
        case BoundCase::Burst:
            EXPECT_FLOAT_EQ(level.gm().TOTALWEIGHT, c.from) << "the weight keeps its value";
            EXPECT_FALSE(level.gm().GAMERUNNING);
            EXPECT_TRUE(level.player().isragdolled);
            break;
        case BoundCase::Ignored:
            EXPECT_FLOAT_EQ(level.gm().TOTALWEIGHT, c.from);
            EXPECT_TRUE(level.gm().GAMERUNNING);
            EXPECT_FALSE(level.player().isragdolled);
            break;
    }
    // With the 0.5 s above, 1.5 s have passed since the change, which is beyond the one second
    // that the fail screen takes to appear.
    level.run(1.0);
    EXPECT_EQ(level.ui().levelfail->activeSelf(), c.outcome == BoundCase::Burst);
}

INSTANTIATE_TEST_SUITE_P(Bounds, GameManagerBounds,
                         ::testing::Values(BoundCase{130, 140, BoundCase::Accepted},
                                           BoundCase{140, 150, BoundCase::Burst},
                                           BoundCase{140, 140.01f, BoundCase::Burst},
                                           BoundCase{10, 0, BoundCase::Accepted},
                                           BoundCase{0, -10, BoundCase::Ignored},
                                           BoundCase{50, std::nanf(""), BoundCase::Ignored}));

TEST(GameManager, BurstFadesTheMusicRagdollsAndShowsTheFailScreenOneSecondLater) {
    Level level;
    level.load();
    level.ui().starttoplay();
    level.run(0.5);
    level.gm().TOTALWEIGHT = 140;
    // Read after the weight is set, so the later comparison shows that the refused 150 never moves
    // the bar.
    const float barBefore = level.bar();
    const double burstAt = level.now();
    level.gm().changesize(150);
    // The ragdoll is complete when changesize returns: no frame runs between the call and these
    // checks.
    EXPECT_FALSE(level.anim().enabled());
    for (const char* bone : {"Character", "hips", "spine"})
        EXPECT_FALSE(level.world().find(bone)->getComponent<engine::Rigidbody>()->isKinematic()) << bone;
    EXPECT_EQ(level.times("sound", "clip", "lf").size(), 1u);

    // The two runs end 0.95 s and 1.05 s after the burst, on either side of the fail screen's
    // delay.
    level.run(0.95);
    EXPECT_FALSE(level.ui().levelfail->activeSelf());
    level.run(0.1);
    EXPECT_TRUE(level.ui().levelfail->activeSelf());
    EXPECT_NEAR(level.lastActive("levelfail", true), burstAt + 1.0, kStep + 1e-4);
    EXPECT_FALSE(level.ui().Hud->activeSelf());
    EXPECT_FLOAT_EQ(level.mm().musicaudiosource->volume(), 0);
    EXPECT_FLOAT_EQ(level.bar(), barBefore);
    EXPECT_EQ(level.prefs().getInt("LEVEL", 0), 0) << "a failed level is played again";
    // getInt returns its default of 0 for a missing key, so only hasKey can tell that nothing was
    // stored.
    EXPECT_FALSE(level.prefs().hasKey("LEVEL"));
}

// The bar goes first to weight + 15 and then to weight - 15: for 20 that is 35, then 5. At weight
// 10 it goes straight to 10 without a swing. The settled bar can therefore differ from
// TOTALWEIGHT, which keeps the exact weight.
struct SizeCase {
    float previous;
    float weight;
    float peak;
    float settle;
};

class GameManagerSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(GameManagerSize, BarOvershootsThenSettlesAndTheBodyFollowsIt) {
    const SizeCase c = GetParam();
    Level level;
    level.load();
    level.run(0.5);
    level.gm().TOTALWEIGHT = c.previous;
    // The slider is set along with the weight, so that the tween and the body both start from the
    // previous value and not from the level's random start weight.
    level.ui().sl->setValue(c.previous);
    level.gm().changesize(c.weight);
    EXPECT_FLOAT_EQ(level.body(), c.previous) << "the body starts from the previous weight";
    for (int i = 0; i < 6; ++i) level.frame();  // the first 0.1 s tween
    EXPECT_NEAR(level.bar(), c.peak, 1e-3);
    EXPECT_FLOAT_EQ(level.body(), level.bar()) << "the body follows the bar, past 100 too";
    for (int i = 0; i < 6; ++i) level.frame();  // the second
    EXPECT_NEAR(level.bar(), c.settle, 1e-3);
    EXPECT_FLOAT_EQ(level.body(), level.bar());
    level.run(0.5);
    EXPECT_NEAR(level.bar(), c.settle, 1e-3) << "and stays";
    EXPECT_FLOAT_EQ(level.gm().TOTALWEIGHT, c.weight);
}

INSTANTIATE_TEST_SUITE_P(Size, GameManagerSize,
                         ::testing::Values(SizeCase{30, 20, 35, 5}, SizeCase{30, 10, 10, 10},
                                           SizeCase{50, 60, 75, 45},
                                           SizeCase{120, 130, 140, 115}));  // the bar's range clamps 145

TEST(GameManager, HapticPulseResumesFromTheLeftOverTimer) {
    Level level;
    level.load();
    const double dt = 0.03;  // a step that does not divide the 0.2 s period
    // Returns the numbers of the frames, counted from 1, in which a medium pulse was added to the
    // trace. It steps the world itself because Level::frame has a fixed step.
    auto pulsesDuring = [&](int frames) {
        std::vector<int> at;
        for (int i = 1; i <= frames; ++i) {
            const std::size_t before = level.times("haptic", "pattern", "medium").size();
            level.world().step(dt);
            if (level.times("haptic", "pattern", "medium").size() > before) at.push_back(i);
        }
        return at;
    };
    level.gm().vibrate = true;
    EXPECT_EQ(pulsesDuring(10), (std::vector<int>{1, 8}));  // 0.2 s left after frame 8, 0.14 s after frame 10
    level.gm().vibrate = false;
    // Twenty frames are 0.6 s, three whole periods, so a timer that still ran while vibrate is off
    // would show up here.
    EXPECT_TRUE(pulsesDuring(20).empty());
    level.gm().vibrate = true;
    // The 0.14 s left over was kept while vibrate was off. Four frames bring it to 0.02 and the
    // fifth passes zero; from a fresh 0.2 s the next pulse needs seven more frames, which is frame
    // 12.
    EXPECT_EQ(pulsesDuring(12), (std::vector<int>{5, 12})) << "not at once, not after a fresh 0.2 s";
}

// The distance is counted from a weight of 40, not from the goal of 60. So 80 means a weight of
// 120, where the offer begins, 79.9 means 119.9, and -39.9 leaves 0.1, just inside the accepted
// range.
struct DecisionCase {
    float distance;
    bool offer;
};

class GameManagerDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(GameManagerDecision, WeighInWithin80GrantsTheStepOtherwiseOffersTheAd) {
    const DecisionCase c = GetParam();
    Level level;
    level.load();
    level.run(6);
    // The camera and weight figures below hold for this goal, so the test stops here if the level
    // asks for another.
    ASSERT_EQ(level.mm().weightrequired, 60);
    level.gm().TOTALWEIGHT = 40 + c.distance;
    level.ui().cheering("MISSED");
    level.gm().checkweight();
    EXPECT_TRUE(level.world().find("PE") != nullptr) << "the scale's effect is shown at once";
    level.run(0.95);
    EXPECT_TRUE(level.ui().cheerup->activeSelf());
    level.run(0.1);
    EXPECT_FALSE(level.ui().cheerup->activeSelf());
    EXPECT_EQ(level.ui().spclitem->activeSelf(), c.offer);
    // The default of -1 sets a missing key apart from a stored 0, so the offer case also proves
    // that 0 was written.
    EXPECT_EQ(level.prefs().getInt("SF", -1), c.offer ? 0 : 1);
    const engine::Vec3 p = level.rig().position();
    EXPECT_NEAR(p.x, 1.355f, 1e-4);
    EXPECT_NEAR(p.y, 1, 1e-4);
    // The rig ends 1.1 in front of the machine, at z 149.08, without any rotation left.
    EXPECT_NEAR(p.z, kMachineZ - 1.1f, 1e-3);
    EXPECT_NEAR(engine::Quat::angle(level.rig().rotation(), engine::Quat::identity()), 0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Decision, GameManagerDecision,
                         ::testing::Values(DecisionCase{80, true}, DecisionCase{79.9f, false}, DecisionCase{0, false},
                                           DecisionCase{-39.9f, false}, DecisionCase{100, true}));
