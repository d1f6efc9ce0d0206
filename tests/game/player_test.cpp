// PLAYER: the ragdoll bodies, overlapping power-ups, the ragdoll, and the finish sequence.
#include "level_scene.h"

using leveltest::kStep;
using leveltest::Level;

namespace {

std::vector<std::string> names(const std::vector<engine::Ref<engine::Object>>& objects) {
    std::vector<std::string> out;
    // An empty Ref prints as a placeholder, so a destroyed object shows up as a mismatch and is
    // not dereferenced.
    for (const auto& o : objects) out.push_back(o ? o->name() : "<gone>");
    return out;
}

}  // namespace

TEST(Player, RagdollBodiesAreTheObjectsWithARigidbodyParentsFirst) {
    Level level;
    level.load();
    EXPECT_EQ(names(level.player().rbs), (std::vector<std::string>{"Character", "hips", "spine"}));
}

TEST(Player, DumbbellPickupDuringTheHoverboardReplacesItAndRestartsTheTimer) {
    Level level;
    level.startRun();
    const double first = level.now();
    level.eat(level.spawnFood(FOOD::food::Hoverboard));
    EXPECT_TRUE(level.player().hoverboard->activeSelf());
    EXPECT_EQ(level.action(), 3);
    // One step is left out so that the second pickup falls 1.0 s after `first`.
    level.run(1.0 - kStep);
    level.eat(level.spawnFood(FOOD::food::dumbell));
    EXPECT_FALSE(level.player().hoverboard->activeSelf());
    EXPECT_TRUE(level.player().dumbell1->activeSelf());
    EXPECT_TRUE(level.player().dumbell2->activeSelf());
    EXPECT_EQ(level.action(), 2);

    // This ends 3.4 s after the first pickup, well past the 2.5 s at which its own routine would
    // have ended, so a routine left running would have cleared the flag by now.
    level.run(2.4);
    EXPECT_TRUE(level.gm().onhoverboard) << "the cancelled routine never cleared the flag";
    EXPECT_EQ(level.action(), 2);
    level.run(0.15);
    EXPECT_FALSE(level.gm().onhoverboard);
    EXPECT_EQ(level.action(), 1);
    EXPECT_FALSE(level.player().dumbell1->activeSelf());
    // 1.0 s until the second pickup plus its own full 2.5 s.
    EXPECT_NEAR(level.lastActive("dumbell1", false), first + 3.5, 2 * kStep);
}

TEST(Player, TwoHoverboardsTwoSecondsApartKeepTheBoardForFourAndAHalfSeconds) {
    Level level;
    level.startRun();
    const double first = level.now();
    level.eat(level.spawnFood(FOOD::food::Hoverboard));
    level.run(2.0 - kStep);
    level.eat(level.spawnFood(FOOD::food::Hoverboard));
    level.run(3);
    EXPECT_FALSE(level.player().hoverboard->activeSelf());
    // 2.0 + 2.5 s: the second pickup restarts the time and does not add to it, which would give
    // 5.0.
    EXPECT_NEAR(level.lastActive("hoverboard", false) - first, 4.5, 2 * kStep);
}

TEST(Player, FinishAfterABurstDoesNothing) {
    Level level;
    level.startRun();
    level.gm().TOTALWEIGHT = 140;
    level.gm().changesize(150);
    level.run(0.5);
    // Both positions are taken half a second after the burst and compared exactly. The 2.5 s that
    // follow are longer than the 2 s a normal finish needs to reach the scale, so a walk that
    // started would show.
    const engine::Vec3 rig = level.rig().position();
    const engine::Vec3 runner = level.runner().position();
    level.finish();
    level.run(2.5);
    EXPECT_TRUE(level.times("haptic", "pattern", "success").empty());
    EXPECT_EQ(level.rig().position(), rig);
    EXPECT_EQ(level.runner().position(), runner);
}

TEST(Player, FinishWalksOntoTheScaleAndStartsTheWeighing) {
    Level level;
    level.startRun();
    level.run(1);
    // Off the middle on purpose, so that the slide back to x = 0 can be seen.
    level.character().setLocalPosition({0.8f, 0, 0});
    const double t0 = level.now();
    level.finish();
    EXPECT_FALSE(level.gm().GAMERUNNING);
    EXPECT_FALSE(level.ui().Hud->activeSelf());
    EXPECT_EQ(level.times("haptic", "pattern", "success").size(), 1u);
    EXPECT_EQ(level.action(), 1);

    level.run(1.0);
    EXPECT_NEAR(level.character().localPosition().x, 0, 1e-5) << "slid to the middle in 0.8 s";
    EXPECT_NEAR(engine::Quat::angle(level.rig().rotation(), engine::Quat::euler({-10, 44, 0})), 0, 0.05);
    EXPECT_FALSE(level.gm().vibrate);

    // Ends 2.05 s after the finish, just past the end of the walk at 2.0 s.
    level.run(1.05);
    const engine::Vec3 machine = level.gm().weightmachine->position();
    const engine::Vec3 runner = level.runner().position();
    EXPECT_NEAR(runner.x, machine.x, 1e-4);
    EXPECT_NEAR(runner.y, machine.y, 1e-4);
    EXPECT_NEAR(runner.z, machine.z - 0.25f, 1e-3);
    EXPECT_NEAR(level.rig().localPosition().z, machine.z + 0.2f - 1.5f, 1e-3);
    EXPECT_EQ(level.action(), 7);
    EXPECT_TRUE(level.gm().vibrate) << "the scale is weighing";
    const auto seven = level.times("anim", "value", 7);
    ASSERT_EQ(seven.size(), 1u);
    EXPECT_NEAR(seven[0] - t0, 2.0, kStep + 1e-4);
}

TEST(Player, APowerUpRunningAtTheFinishEndsLaterAndSetsActionBackToOne) {
    Level level;
    level.startRun();
    level.eat(level.spawnFood(FOOD::food::Hoverboard));
    level.run(0.3 - kStep);
    level.finish();
    EXPECT_FALSE(level.player().hoverboard->activeSelf()) << "the prop is hidden at the finish";
    // The board was picked up 0.3 s before the finish and its routine takes 2.5 s. At 2.4 s after
    // the pickup the finish has already set 7; at 2.55 s the routine has ended and written 1.
    level.run(2.1);
    EXPECT_EQ(level.action(), 7);
    level.run(0.15);
    EXPECT_EQ(level.action(), 1) << "the routine's last step, 2.2 s after the finish, replaces the 7";
}

TEST(Player, RagdollStopsTheAnimatorAndLetsEveryBoneFall) {
    Level level;
    level.startRun();
    level.player().activeragdol();
    EXPECT_TRUE(level.player().isragdolled);
    EXPECT_FALSE(level.anim().enabled());
    // Non-kinematic bodies are moved by physics, so with the animator off no animation holds the
    // bones in pose.
    for (const auto& bone : level.player().rbs) EXPECT_FALSE(bone->getComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_EQ(level.times("sound", "clip", "lf").size(), 1u);
}
