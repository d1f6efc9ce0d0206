// Tweens: timing, start value after the delay, easing, int rounding, callbacks, targets that die,
// overlapping tweens, unscaled time and rotations.
#include <cmath>

#include "world_fixture.h"

using namespace engine;

namespace {
// A target with plain values to animate. It is a component, so it dies with its object and the
// tweens on it can be seen to stop.
struct Holder : Component {
    float f = 0;
    int i = 0;
    // Animates f from its current value to the given one over d seconds. The getter and setter
    // hold a bare this, so they may run only while the component lives; the Ref passed as target
    // is what lets the tween notice its end.
    TweenHandle floatTo(float to, float d) {
        // The std::function types settle what kind of value is animated: float here, and int,
        // Vec3, Color or Quat in later tests.
        return world().tweens().value(Ref<Tracked>(this), std::function<float()>([this] { return f; }),
                                      std::function<void(float)>([this](float v) { f = v; }), to, d);
    }
};
}  // namespace

TEST(Tweens, LinearTweenReachesItsValueOnTime) {
    auto w = enginetest::makeWorld();
    auto& h = w->createObject("h").addComponent<Holder>();
    bool done = false;
    h.floatTo(10, 1.0f).setEase(Ease::Linear).setOnComplete([&] { done = true; });
    w->runFor(0.5, 0.05);
    // One step of 0.05 s is worth 0.5 here, so the tolerance of 0.6 lets the halfway value be one
    // step off.
    EXPECT_NEAR(h.f, 5.0f, 0.6f);
    EXPECT_FALSE(done);
    // Brings the total to 1.05 s, one step more than the tween's length. The value must then be
    // exactly 10, with no overshoot from the extra step.
    w->runFor(0.55, 0.05);
    EXPECT_FLOAT_EQ(h.f, 10.0f);
    EXPECT_TRUE(done);
}

TEST(Tweens, StartValueIsReadAfterTheDelay) {
    auto w = enginetest::makeWorld();
    auto& h = w->createObject("h").addComponent<Holder>();
    int starts = 0;
    h.floatTo(100, 1.0f).setDelay(1.0f).setEase(Ease::Linear).setOnStart([&] { ++starts; });
    w->runFor(0.5, 0.05);
    h.f = 50;  // changed during the delay: the tween must start from here
    // At 1.05 s the delay of 1 s has just ended, so the tween has moved by a step or so: from 50
    // towards 100 that is about 2.5. Had the start been read when the tween was made, f would be
    // near 5.
    w->runFor(0.55, 0.05);
    EXPECT_EQ(starts, 1);
    EXPECT_GE(h.f, 50.0f);
    EXPECT_LT(h.f, 60.0f);
    // Delay and length add up to 2 s, and the total is now 2.05 s. onStart must still have been
    // called once.
    w->runFor(1.0, 0.05);
    EXPECT_FLOAT_EQ(h.f, 100.0f);
    EXPECT_EQ(starts, 1);
}

TEST(Tweens, IntTweenIsRoundedAtEveryStep) {
    auto w = enginetest::makeWorld();
    auto& h = w->createObject("h").addComponent<Holder>();
    std::vector<int> seen;
    // The setter notes each value it is given, since the end value alone would not show the steps
    // in between.
    w->tweens()
        .value(Ref<Tracked>(&h), std::function<int()>([&] { return h.i; }),
               std::function<void(int)>([&](int v) { h.i = v; seen.push_back(v); }), 3, 1.0f)
        .setEase(Ease::Linear);
    w->runFor(1.1, 0.1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 3);
    for (std::size_t k = 1; k < seen.size(); ++k) EXPECT_GE(seen[k], seen[k - 1]);
    // Going from 0 to 3 in 1 s moves 0.3 a step, too little to jump over 2. A tween that wrote
    // just its two ends would fail here.
    EXPECT_NE(std::find(seen.begin(), seen.end(), 2), seen.end());
}

// Destroying the target ends the tween without onComplete, so code that waits for a completion
// gets none when the object goes first.
TEST(Tweens, DestroyedTargetDiesSilently) {
    auto w = enginetest::makeWorld();
    auto& h = w->createObject("h").addComponent<Holder>();
    int updates = 0, completes = 0;
    h.floatTo(1, 1.0f).setOnUpdate([&] { ++updates; }).setOnComplete([&] { ++completes; });
    w->runFor(0.2, 0.05);
    int before = updates;
    w->destroy(h.object());
    w->runFor(1.0, 0.05);
    // destroy, unlike destroyImmediate, may leave the object in place until later in the frame, so
    // one more update is allowed.
    EXPECT_LE(updates, before + 1);
    EXPECT_EQ(completes, 0);
    // The tween has to leave the list, not merely be skipped: otherwise dead tweens would pile up.
    EXPECT_EQ(w->tweens().size(), 0u);
}

TEST(Tweens, ARunningTweenStopsWhenItsTargetGoesEvenIfANewObjectTakesItsSlotAndOneWithoutATargetNeverRuns) {
    auto w = enginetest::makeWorld();
    Object& doomed = w->createObject("doomed");
    int sets = 0, completes = 0;
    float v = 0;
    // The getter and setter use locals of the test, not the target, so a call made after the
    // target's end would be counted in sets and not touch a dead object.
    w->tweens()
        .value(Ref<Tracked>(&doomed), std::function<float()>([&] { return v; }),
               std::function<void(float)>([&](float x) {
                   v = x;
                   ++sets;
               }),
               1.0f, 1.0f)
        .setOnComplete([&] { ++completes; });
    w->runFor(0.3, 0.05);
    const int setsBefore = sets;
    ASSERT_GT(setsBefore, 2);  // running, with no onUpdate: the common case of the step
    w->destroyImmediate(doomed);
    // Gives the freed handle slot several chances to be taken, by objects as well as components,
    // before the tween is stepped again.
    for (int i = 0; i < 4; ++i) w->createObject("newcomer").addComponent<Holder>();
    int orphanSets = 0;
    // An empty Ref counts as a target that is gone, so this tween is dropped with neither its
    // setter nor its onComplete called.
    w->tweens()
        .value(Ref<Tracked>(), std::function<float()>([] { return 0.0f; }),
               std::function<void(float)>([&](float) { ++orphanSets; }), 1.0f, 0.5f)
        .setOnComplete([&] { ++completes; });
    // Long enough for either tween to have finished: the first had about 0.7 s left and the second
    // lasts 0.5 s.
    w->runFor(1.0, 0.05);
    EXPECT_EQ(sets, setsBefore);
    EXPECT_EQ(orphanSets, 0);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(w->tweens().size(), 0u);
}

TEST(Tweens, ANewTweenDoesNotCancelAnotherOnTheSameTarget) {
    auto w = enginetest::makeWorld();
    auto& h = w->createObject("h").addComponent<Holder>();
    int completes = 0;
    h.floatTo(10, 0.5f).setOnComplete([&] { ++completes; });
    // Both tweens write f in each step while they overlap. The first ends at 0.5 s, and this one
    // runs on alone to 1.0 s, so -10 is the value that stays.
    h.floatTo(-10, 1.0f).setOnComplete([&] { ++completes; });
    w->runFor(1.1, 0.05);
    EXPECT_EQ(completes, 2);
    EXPECT_FLOAT_EQ(h.f, -10.0f);
}

TEST(Tweens, ZeroLengthTweenPlacesAtOnceInTheSameFrame) {
    auto w = enginetest::makeWorld();
    Object& o = w->createObject("rig");
    // A length of 0 still goes through the step: the object is placed by the single step below,
    // without a second frame.
    tween::move(o, {0, 1.2f, 5}, 0);
    w->step(enginetest::kStep);
    EXPECT_EQ(o.position(), (Vec3{0, 1.2f, 5}));
}

TEST(Tweens, UnscaledTweenRunsWhileGameTimeIsStopped) {
    auto w = enginetest::makeWorld();
    auto& h = w->createObject("h").addComponent<Holder>();
    auto& g = w->createObject("g").addComponent<Holder>();
    // Game time stands still while the frames go on. Tweens are stepped with two clocks, and
    // setUnscaled puts h on the one that timeScale does not touch; g stays at its start value.
    w->time().timeScale = 0;
    h.floatTo(1, 0.5f).setUnscaled();
    g.floatTo(1, 0.5f);
    w->runFor(0.6, 0.05);
    EXPECT_FLOAT_EQ(h.f, 1.0f);
    EXPECT_FLOAT_EQ(g.f, 0.0f);
}

TEST(Tweens, EasingsStartAtZeroAndEndAtOne) {
    // Goes through the enum by number, so InOutBounce has to remain the last enumerator and the
    // values must have no gaps. An easing added after it would not be checked.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        SCOPED_TRACE(e);
        EXPECT_NEAR(evaluateEase(static_cast<Ease>(e), 0.0f), 0.0f, 1e-4f);
        EXPECT_NEAR(evaluateEase(static_cast<Ease>(e), 1.0f), 1.0f, 1e-4f);
    }
    struct Case {
        Ease e;
        float t, want;
    };
    // Worked by hand: OutQuad at 0.5 is 1 - 0.5² = 0.75, and InOutCubic at 0.25 is 4 × 0.25³ =
    // 0.0625. OutBounce at 0.5 lies in its second arc, 7.5625 × (0.5 - 1.5/2.75)² + 0.75 =
    // 0.765625.
    for (Case c : {Case{Ease::OutQuad, 0.5f, 0.75f}, Case{Ease::InOutCubic, 0.5f, 0.5f}, Case{Ease::InOutCubic, 0.25f, 0.0625f},
                   Case{Ease::Linear, 0.3f, 0.3f}, Case{Ease::OutBounce, 0.5f, 0.765625f}, Case{Ease::InQuad, 0.5f, 0.25f}})
        EXPECT_NEAR(evaluateEase(c.e, c.t), c.want, 1e-4f);
}

TEST(Tweens, DefaultEasingIsOutQuad) {
    auto w = enginetest::makeWorld();
    auto& h = w->createObject("h").addComponent<Holder>();
    h.floatTo(1, 1.0f);
    w->runFor(0.5, 0.05);
    // OutQuad gives 0.75 at half time where linear would give 0.5. A step here is worth about
    // 0.05, so the tolerance of 0.03 also catches a tween that is one step early or late.
    EXPECT_NEAR(h.f, 0.75f, 0.03f);
}

TEST(Tweens, RotationTakesTheShortestWayOrAddsAFullTurn) {
    auto w = enginetest::makeWorld();
    Object& a = w->createObject("a");
    a.setLocalEulerAngles({0, 350, 0});
    // From 350 to 10 the short way is 20 degrees up through 0, the long way 340 degrees down
    // through 180.
    tween::rotateLocal(a, {0, 10, 0}, 1.0f).setEase(Ease::Linear);
    w->runFor(0.5, 0.05);
    float y = a.localEulerAngles().y;
    // Halfway lies right at 0, and rounding may put the angle just above 0 or just below 360, so
    // both sides are accepted.
    EXPECT_TRUE(y < 1.0f || y > 359.0f) << y;  // through 0, not through 180

    Object& b = w->createObject("b");
    std::vector<float> angles;
    // Start and end are the same rotation, so the shortest way would not move at all. The last
    // argument, an axis and a number of turns, adds one full turn around y.
    tween::rotateLocal(b, {0, 0, 0}, 1.0f, {{0, 1, 0}, 1}).setEase(Ease::Linear).setOnUpdate([&] {
        angles.push_back(b.localEulerAngles().y);
    });
    w->runFor(1.1, 0.05);
    EXPECT_NEAR(Quat::angle(b.localRotation(), Quat::identity()), 0.0f, 0.5f);
    // A full turn in 1 s moves 18 degrees a step, so a window of 40 degrees around 180 can't be
    // stepped over.
    bool passedHalfTurn = std::any_of(angles.begin(), angles.end(), [](float v) { return std::fabs(v - 180) < 20; });
    EXPECT_TRUE(passedHalfTurn);
}

TEST(Tweens, TransformHelpersMoveSingleAxesAndScale) {
    auto w = enginetest::makeWorld();
    Object& parent = w->createObject("p");
    // Moves the parent off the origin so that world and local positions differ: world z 50 has to
    // come out as local z 50 - 10 = 40.
    parent.setPosition({0, 0, 10});
    Object& o = w->createObject("o", &parent);
    // Three tweens run on one object at once, two of them on its position. Each must write its own
    // axis and keep the others as they are, or moveZ and moveLocalX would undo each other.
    tween::moveZ(o, 50, 0.5f);
    tween::moveLocalX(o, 2, 0.5f);
    tween::scaleY(o, 3, 0.5f);
    w->runFor(0.6, 0.05);
    EXPECT_NEAR(o.position().z, 50, 1e-4);
    EXPECT_NEAR(o.localPosition().z, 40, 1e-4);
    EXPECT_NEAR(o.localPosition().x, 2, 1e-4);
    EXPECT_EQ(o.localScale(), (Vec3{1, 3, 1}));
}

TEST(Tweens, TweensMadeDuringAStepWaitForTheNextFrameAndTheRunningOnesGoOn) {
    auto w = enginetest::makeWorld();
    auto& h = w->createObject("h").addComponent<Holder>();
    // The getters and setters below keep references to these elements, so the vector gets its full
    // size here and must not grow later. -1 is a start value that differs from the tweens' end
    // value of 1.
    std::vector<float> made(300, -1.0f);
    int madeSteps = 0, completes = 0;
    bool spawned = false;
    // The setter makes many tweens of its own type in the middle of the step, enough to outgrow
    // any storage the running one sits in; it must keep going and finish.
    w->tweens()
        .value(Ref<Tracked>(&h), std::function<float()>([&] { return h.f; }),
               std::function<void(float)>([&](float v) {
                   h.f = v;
                   // The setter runs in each step but may spawn once only; without this check
                   // every step would add another 300 tweens.
                   if (spawned) return;
                   spawned = true;
                   // m refers to the element in the vector, so capturing it by reference stays
                   // valid after the loop. A copy would leave the lambdas with a dangling
                   // reference.
                   for (float& m : made)
                       w->tweens()
                           .value(Ref<Tracked>(&h), std::function<float()>([&m] { return m; }),
                                  std::function<void(float)>([&m, &madeSteps](float x) {
                                      m = x;
                                      ++madeSteps;
                                  }),
                                  1.0f, 0.2f)
                           .setEase(Ease::Linear)
                           .setOnComplete([&completes] { ++completes; });
               }),
               10.0f, 0.5f)
        .setEase(Ease::Linear)
        .setOnComplete([&completes] { ++completes; });
    w->step(enginetest::kStep);
    EXPECT_TRUE(spawned);
    EXPECT_EQ(madeSteps, 0) << "tweens made during a step start with the next one";
    // The 300 new tweens and the one that made them: they are already counted although none has
    // run.
    EXPECT_EQ(w->tweens().size(), 301u);
    // Covers the 0.5 s of the outer tween and the 0.2 s of the new ones, which all have to
    // complete: 300 + 1 = 301.
    w->runFor(0.6, 0.05);
    EXPECT_FLOAT_EQ(h.f, 10.0f);
    EXPECT_EQ(completes, 301);
    for (float m : made) EXPECT_FLOAT_EQ(m, 1.0f);
    EXPECT_EQ(w->tweens().size(), 0u);
}

TEST(Tweens, AKillFromAnotherTweensCallbackStopsItInTheSameStep) {
    auto w = enginetest::makeWorld();
    auto& h = w->createObject("h").addComponent<Holder>();
    auto& g = w->createObject("g").addComponent<Holder>();
    int victimUpdates = 0, victimCompletes = 0;
    // Declared before the first tween because its callback captures the handle by reference; the
    // handle gets its tween two lines further down.
    TweenHandle victim;
    h.floatTo(1, 1.0f).setOnUpdate([&] { victim.kill(); });  // stepped first: made first
    victim = g.floatTo(1, 1.0f).setOnUpdate([&] { ++victimUpdates; }).setOnComplete([&] { ++victimCompletes; });
    // A tween counts as running from the moment it is made, before its first step.
    EXPECT_TRUE(victim.isRunning());
    w->runFor(1.1, 0.05);
    // The kill comes in the very first step, before the victim's turn, so it gets no update at all
    // and g.f keeps its start value. A kill does not count as completion either.
    EXPECT_EQ(victimUpdates, 0);
    EXPECT_EQ(victimCompletes, 0);
    EXPECT_FALSE(victim.isRunning());
    EXPECT_FLOAT_EQ(g.f, 0.0f);
    EXPECT_FLOAT_EQ(h.f, 1.0f);
}

TEST(Tweens, ChangesToARunningTweenWithoutCallbacksTakeEffectAtTheNextStep) {
    // Running tweens without callbacks take the step's short way; a kill from another tween's
    // callback and an onUpdate set while running must still reach them.
    auto w = enginetest::makeWorld();
    auto& h = w->createObject("h").addComponent<Holder>();
    auto& g = w->createObject("g").addComponent<Holder>();
    auto& k = w->createObject("k").addComponent<Holder>();
    bool killNow = false;
    TweenHandle victim;
    // Holds its kill back until killNow is set, so that the victim first runs for a while with no
    // callback of its own.
    h.floatTo(1, 1.0f).setEase(Ease::Linear).setOnUpdate([&] {
        if (killNow) victim.kill();
    });
    victim = g.floatTo(1, 1.0f).setEase(Ease::Linear);
    // Also made without callbacks; it gets its onUpdate later, while it is under way.
    TweenHandle late = k.floatTo(1, 1.0f);
    w->runFor(0.3, 0.05);
    // The victim must really have moved, or the check on how far it goes after the kill would
    // prove nothing.
    ASSERT_GT(g.f, 0.0f);
    const float killedAt = g.f;
    killNow = true;
    int lateUpdates = 0;
    late.setOnUpdate([&] { ++lateUpdates; });
    w->runFor(0.2, 0.05);
    EXPECT_FALSE(victim.isRunning());
    EXPECT_LE(g.f - killedAt, 0.05f + 1e-4f);  // at most the step in which the kill came
    // 0.2 s make four steps of 0.05 s; three are enough, which leaves room for one lost to
    // rounding.
    EXPECT_GE(lateUpdates, 3);
    // Takes the total to 1.2 s, past the 1 s length: the onUpdate added on the way must not keep
    // the tween from finishing.
    w->runFor(0.7, 0.05);
    EXPECT_FLOAT_EQ(k.f, 1.0f);
    EXPECT_FALSE(late.isRunning());
}

TEST(Tweens, AHandleIsSafeAfterItsTweenEndsAndAfterItsWorldIsGone) {
    // Declared outside the block so that it outlives the world and the tweens in it.
    TweenHandle kept;
    {
        auto w = enginetest::makeWorld();
        auto& h = w->createObject("h").addComponent<Holder>();
        int completes = 0;
        kept = h.floatTo(1, 0.1f).setOnComplete([&] { ++completes; });
        w->runFor(0.2, 0.05);
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(kept.isRunning());
        // Configuring a finished tween changes nothing and brings nothing back.
        kept.setDelay(1).setEase(Ease::InBack).setOnComplete([&] { ++completes; }).kill();
        w->runFor(0.2, 0.05);
        EXPECT_EQ(completes, 1);
        // The same handle now stands for a new tween of 1 s, which is still under way when the
        // block ends and the world is destroyed with it.
        kept = h.floatTo(2, 1.0f);
        EXPECT_TRUE(kept.isRunning());
    }
    EXPECT_FALSE(kept.isRunning());
    // Configuring or killing through the handle has to do nothing once the tweens are gone, and
    // the chain must still hold together.
    kept.setEase(Ease::Linear).kill();
    // A handle that was not given a tween acts like one whose tween has ended.
    EXPECT_FALSE(TweenHandle().isRunning());
    TweenHandle().setDelay(1).kill();
}

TEST(Tweens, ATargetsSlotTakenByANewObjectDoesNotBringItsTweenBack) {
    auto w = enginetest::makeWorld();
    Object& doomed = w->createObject("doomed");
    int sets = 0, completes = 0;
    float v = 0;
    w->tweens()
        .value(Ref<Tracked>(&doomed), std::function<float()>([&] { return v; }),
               std::function<void(float)>([&](float x) {
                   v = x;
                   ++sets;
               }),
               1.0f, 0.5f)
        .setDelay(0.2f)
        .setOnComplete([&] { ++completes; });
    // The target goes before the tween's first step, while the delay is still ahead, so the tween
    // has not yet read its start value or called its setter.
    w->destroyImmediate(doomed);
    // New objects take freed handle slots; the tween's remembered generation must not match them.
    for (int i = 0; i < 4; ++i) w->createObject("newcomer").addComponent<Holder>();
    // The delay of 0.2 s and the length of 0.5 s end at 0.7 s, so a tween wrongly matched to a
    // newcomer would have set values and completed by then.
    w->runFor(1.0, 0.05);
    EXPECT_EQ(sets, 0);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(w->tweens().size(), 0u);
}

TEST(Tweens, EveryValueTypeRunsAndStopsWithItsTarget) {
    auto w = enginetest::makeWorld();
    Object& o = w->createObject("o");
    Object& gone = w->createObject("gone");
    int i = 0, lost = 0;
    Vec3 p{};
    Color c{0, 0, 0, 0};
    Quat q = Quat::identity();
    // Every value type is run with the target that stays, and Vec3 and Quat also with the one that
    // is destroyed.
    Ref<Tracked> keep(&o), drop(&gone);
    w->tweens().value(keep, std::function<int()>([&] { return i; }), std::function<void(int)>([&](int x) { i = x; }), 4,
                      0.3f);
    w->tweens().value(keep, std::function<Vec3()>([&] { return p; }), std::function<void(Vec3)>([&](Vec3 x) { p = x; }),
                      Vec3{1, 2, 3}, 0.3f);
    w->tweens().value(keep, std::function<Color()>([&] { return c; }),
                      std::function<void(Color)>([&](Color x) { c = x; }), Color{1, 1, 1, 1}, 0.3f);
    w->tweens().value(keep, std::function<Quat()>([&] { return q; }), std::function<void(Quat)>([&](Quat x) { q = x; }),
                      Quat::euler({0, 90, 0}), 0.3f);
    // The two tweens on drop do nothing but count calls to their setters, so a single value
    // written after the target's end shows up in lost.
    w->tweens().value(drop, std::function<Vec3()>([&] { return p; }),
                      std::function<void(Vec3)>([&](Vec3) { ++lost; }), Vec3{}, 0.3f).setDelay(0.1f);
    w->tweens().value(drop, std::function<Quat()>([&] { return q; }),
                      std::function<void(Quat)>([&](Quat) { ++lost; }), Quat::identity(), 0.3f).setDelay(0.1f);
    w->destroyImmediate(gone);
    w->runFor(0.4, 0.05);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(p, (Vec3{1, 2, 3}));
    // The alpha starts at 0 like the other channels, so reaching 1 shows that it is animated with
    // them.
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    // Compares the rotations by the angle between them, since a quaternion and its negative stand
    // for the same rotation and their numbers may differ.
    EXPECT_NEAR(Quat::angle(q, Quat::euler({0, 90, 0})), 0.0f, 0.01f);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(w->tweens().size(), 0u);
}

TEST(Tweens, AFailingSetterOrCallbackStopsOnlyItsTweenWithOneLineNamingWhatFailed) {
    auto w = enginetest::makeWorld();
    std::vector<std::string> lines;
    // A separate Tweens with its own error handler, stepped by hand below. The world just supplies
    // the objects and is not stepped itself.
    Tweens tweens([&](const std::string& what, const std::string& error) { lines.push_back(what + ": " + error); });
    auto& a = w->createObject("a").addComponent<Holder>();
    auto& b = w->createObject("b").addComponent<Holder>();
    auto& c = w->createObject("c").addComponent<Holder>();
    auto& d = w->createObject("d").addComponent<Holder>();
    int cUpdates = 0, bSets = 0, dCompletes = 0;
    // Takes the setter from the caller, unlike Holder's own floatTo, so that a setter can be made
    // to fail.
    auto floatTo = [&](Holder& h, std::function<void(float)> set) {
        return tweens.value(Ref<Tracked>(&h), std::function<float()>([&h] { return h.f; }), std::move(set), 1.0f, 1.0f)
            .setEase(Ease::Linear);
    };
    floatTo(a, [&a](float v) { a.f = v; });
    // In the second frame c fails in a callback, then b's setter fails while running; d fails at its end.
    floatTo(c, [&c](float v) { c.f = v; }).setOnUpdate([&] {
        if (++cUpdates == 2) throw std::runtime_error("c broke");
    });
    floatTo(b, [&](float v) {
        // Throws before the assignment, so b.f keeps the value from the first step.
        if (++bSets == 2) throw std::runtime_error("b broke");
        b.f = v;
    });
    floatTo(d, [&d](float v) { d.f = v; }).setOnComplete([&] {
        ++dCompletes;
        throw std::runtime_error("d broke");
    });
    double now = 0;
    // 30 frames of 0.05 s make 1.5 s, past the 1 s length, so tweens that did not fail finish and
    // d gets to its onComplete.
    for (int frame = 0; frame < 30; ++frame) {
        now += 0.05;
        // The same value serves as both clocks, since scaled and unscaled time do not differ here.
        tweens.step(now, now);
    }
    // One line for each failing tween: a failed one is dropped and not tried again in the next
    // frame, which would add more lines.
    ASSERT_EQ(lines.size(), 3u);
    // rfind with position 0 tests whether the line starts with this text. The order follows the
    // steps: c was made before b and both fail in the second frame, while d fails at its end.
    EXPECT_EQ(lines[0].rfind("onUpdate of tween on c: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("c broke"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("value of tween on b: ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("b broke"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind("onComplete of tween on d: ", 0), 0u) << lines[2];
    EXPECT_FLOAT_EQ(a.f, 1.0f);
    // The end value is set before onComplete is called, so the failing callback does not cost d
    // its last step.
    EXPECT_FLOAT_EQ(d.f, 1.0f);
    EXPECT_EQ(dCompletes, 1);
    EXPECT_EQ(cUpdates, 2);  // stopped where its callback failed
    // The setter runs before onUpdate, so the second value, 2 × 0.05 = 0.1, was already in place
    // when the callback threw.
    EXPECT_NEAR(c.f, 0.1f, 1e-4f);
    EXPECT_EQ(bSets, 2);
    EXPECT_NEAR(b.f, 0.05f, 1e-4f);  // the last value it took
    // Finished and failed tweens alike have left the list.
    EXPECT_EQ(tweens.size(), 0u);
}
