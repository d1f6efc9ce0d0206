// Routines: every wait, nesting, stopping, and stopping with the component.
#include <array>

#include "world_fixture.h"

using namespace engine;

namespace {

// Runner supplies small coroutines, each built around one kind of wait, that leave a label and the
// frame number in marks when they get past it. A test steps the world, hands a coroutine to
// startRoutine, moves time on with step or runFor, and then counts or compares the marks. A
// routine runs inside startRoutine up to its first wait, and the rest of it runs during later
// steps.
struct Runner : Component {
    std::vector<std::pair<std::string, std::int64_t>> marks;  // label, frame
    void mark(const std::string& s) { marks.emplace_back(s, world().time().frameCount); }
    // Negative means not resumed yet, and the wait loop in the first test relies on that.
    double resumedAt = -1;

    Routine waitSeconds(double s) {
        co_await WaitSeconds(s);
        resumedAt = world().time().time;
        mark("seconds");
    }
    Routine waitReal(double s) {
        co_await WaitRealSeconds(s);
        mark("real");
    }
    Routine child() {
        mark("child-begin");
        co_await NextFrame();
        mark("child-end");
    }
    Routine parent() {
        mark("parent-begin");
        co_await child();
        mark("parent-end");
    }
    // The condition keeps the pointer and reads through it at each check, so the flag must outlive
    // the wait.
    Routine until(bool* flag) {
        co_await WaitUntil([flag] { return *flag; });
        mark("until");
    }
    // Both parameters are taken by value so that they live in the coroutine's own frame across the
    // wait. Testing ballast[7] for 7.0 shows that the large capture was copied whole.
    Routine untilCapturing(std::shared_ptr<bool> flag, std::array<double, 8> ballast) {
        // The condition owns a reference and is too large for std::function's inline storage, so
        // it is named before the co_await.
        auto ready = [flag, ballast] { return *flag && ballast[7] == 7.0; };
        co_await WaitUntil(ready);
        mark("until-capturing");
    }
    Routine forever() {
        for (;;) {
            co_await NextFrame();
            mark("tick");
        }
    }
    // The wait comes first so that the exception is thrown while the world resumes the routine,
    // not inside startRoutine.
    Routine throws() {
        co_await NextFrame();
        throw std::runtime_error("routine broke");
    }
};

int count(const Runner& r, const std::string& label) {
    int n = 0;
    for (auto& m : r.marks) n += m.first == label;
    return n;
}

}  // namespace

TEST(Routines, WaitSecondsResumesOnTheFirstFrameAfterTheTime) {
    auto w = enginetest::makeWorld();
    auto& r = w->createObject("r").addComponent<Runner>();
    w->step(enginetest::kStep);
    const double begin = w->time().time;
    r.startRoutine(r.waitSeconds(2.5));
    while (r.resumedAt < 0 && w->time().time < 10) w->step(enginetest::kStep);
    // The resume must fall within one step after 2.5 seconds. The 1e-6 allows for rounding in the
    // summed frame times. If the loop gave up at 10 seconds, resumedAt is still -1 and this check
    // fails.
    EXPECT_GE(r.resumedAt - begin, 2.5 - 1e-6);
    EXPECT_LT(r.resumedAt - begin, 2.5 + enginetest::kStep - 1e-6);
}

TEST(Routines, RealSecondsIgnoreTheTimeScale) {
    auto w = enginetest::makeWorld();
    auto& r = w->createObject("r").addComponent<Runner>();
    w->step(enginetest::kStep);
    // At scale 0 the game clock stands still, so 0.6 seconds of frames finish the 0.5 second real
    // wait but not the scaled one.
    w->time().timeScale = 0;
    r.startRoutine(r.waitReal(0.5));
    r.startRoutine(r.waitSeconds(0.5));
    w->runFor(0.6, enginetest::kStep);
    EXPECT_EQ(count(r, "real"), 1);
    EXPECT_EQ(count(r, "seconds"), 0);
}

TEST(Routines, NestedRoutineRunsInsideItsParent) {
    auto w = enginetest::makeWorld();
    auto& r = w->createObject("r").addComponent<Runner>();
    w->step(enginetest::kStep);
    r.startRoutine(r.parent());
    ASSERT_EQ(r.marks.size(), 2u);  // ran to the child's first wait at once
    w->step(enginetest::kStep);
    ASSERT_EQ(r.marks.size(), 4u);
    EXPECT_EQ(r.marks[2].first, "child-end");
    EXPECT_EQ(r.marks[3].first, "parent-end");
    // The parent goes on in the very frame in which its child ends, with no frame lost between
    // them.
    EXPECT_EQ(r.marks[3].second, r.marks[2].second);
}

TEST(Routines, WaitUntilChecksEveryFrame) {
    auto w = enginetest::makeWorld();
    auto& r = w->createObject("r").addComponent<Runner>();
    w->step(enginetest::kStep);
    bool flag = false;
    r.startRoutine(r.until(&flag));
    w->runFor(0.2, enginetest::kStep);
    EXPECT_EQ(count(r, "until"), 0);
    flag = true;
    w->step(enginetest::kStep);
    EXPECT_EQ(count(r, "until"), 1);
}

TEST(Routines, ACapturingConditionIsOwnedOnceAndReleasedAfterTheWait) {
    auto w = enginetest::makeWorld();
    auto& r = w->createObject("r").addComponent<Runner>();
    w->step(enginetest::kStep);
    auto flag = std::make_shared<bool>(false);
    std::array<double, 8> ballast{0, 1, 2, 3, 4, 5, 6, 7};
    r.startRoutine(r.untilCapturing(flag, ballast));
    w->runFor(0.1, enginetest::kStep);
    EXPECT_EQ(flag.use_count(), 4);  // ours, the routine's parameter, the named lambda, the wait's copy
    *flag = true;
    w->runFor(0.1, enginetest::kStep);
    EXPECT_EQ(count(r, "until-capturing"), 1);
    // Only the test's own reference is left: the parameter, the lambda and the wait's copy all
    // went when the routine finished.
    EXPECT_EQ(flag.use_count(), 1);
}

TEST(Routines, StopOneStopAllAndStopWithTheComponent) {
    auto w = enginetest::makeWorld();
    auto& r = w->createObject("r").addComponent<Runner>();
    w->step(enginetest::kStep);
    RoutineId a = r.startRoutine(r.forever());
    r.startRoutine(r.forever());
    w->step(enginetest::kStep);
    // One tick from each of the two routines. With the first stopped, the next step adds one more,
    // giving 3, and after stopAllRoutines the count stays there.
    EXPECT_EQ(count(r, "tick"), 2);
    r.stopRoutine(a);
    w->step(enginetest::kStep);
    EXPECT_EQ(count(r, "tick"), 3);
    r.stopAllRoutines();
    w->step(enginetest::kStep);
    EXPECT_EQ(count(r, "tick"), 3);

    r.startRoutine(r.forever());
    r.object().setActive(false);
    // Activating the object again does not bring back routines that its deactivation ended.
    r.object().setActive(true);
    w->step(enginetest::kStep);
    EXPECT_EQ(count(r, "tick"), 3);  // deactivation stopped it

    r.startRoutine(r.forever());
    w->destroy(r.object());
    w->runFor(0.1, enginetest::kStep);  // no crash: the routine died with its component
}

TEST(Routines, InactiveComponentCannotStartARoutine) {
    auto w = enginetest::makeWorld();
    auto& r = w->createObject("r").addComponent<Runner>();
    r.object().setActive(false);
    // The refusal shows as an id that converts to false, together with a log line.
    EXPECT_FALSE(r.startRoutine(r.forever()));
    EXPECT_FALSE(w->trace().linesOf("log").empty());
}

TEST(Routines, AnExceptionEndsTheRoutineWithALogLine) {
    auto w = enginetest::makeWorld();
    auto& r = w->createObject("r").addComponent<Runner>();
    w->step(enginetest::kStep);
    r.startRoutine(r.throws());
    w->runFor(0.1, enginetest::kStep);
    auto logs = w->trace().linesOf("log");
    // Exactly one line after several frames: the failed routine is not resumed again, and its
    // exception does not escape the step.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0]["msg"].get<std::string>().find("routine broke"), std::string::npos);
}
