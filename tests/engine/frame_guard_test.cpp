// The frame loop's one failure policy: whatever throws in any phase (a standard exception or a
// throw of another type) is logged with what was running, the frame still does its removals and
// its scene load, and the next frame runs.
#include <optional>
#include <stdexcept>

#include "world_fixture.h"

using namespace engine;

namespace {

// The two kinds of throw take different handlers: "boom" can be read through std::exception, while
// the int 42 derives from nothing and only a catch-all stops it. The tests therefore expect
// "failed: boom" for the first and "failed: unknown exception" for the second.
[[noreturn]] void fail(bool standard) {
    if (standard) throw std::runtime_error("boom");
    throw 42;
}

/// Throws from the one hook it is told to.
struct Thrower : Component {
    std::string in;
    bool standard = true;
    Notification* notification = nullptr;
    Thrower(std::string hook, bool standardError) : in(std::move(hook)), standard(standardError) {}

    // Compares text, so the name handed to the constructor has to match a hook's spelling here
    // exactly. A name that matches none leaves the hooks quiet, and the component then merely
    // carries a routine, a tween or a delayed call.
    void maybe(const char* hook) {
        if (in == hook) fail(standard);
    }
    void awake() override { maybe("awake"); }
    void onEnable() override { maybe("onEnable"); }
    void start() override { maybe("start"); }
    void update() override {
        maybe("update");
        // Nothing else in the frame would disable the component, so it disables itself here to
        // bring its onDisable hook on while the frame is running.
        if (in == "onDisable") setEnabled(false);
        if (notification) notification->notify("Success");
    }
    void lateUpdate() override { maybe("lateUpdate"); }
    void onDisable() override { maybe("onDisable"); }
    void onDestroy() override { maybe("onDestroy"); }
    void onApplicationFocus(bool) override { maybe("onApplicationFocus"); }
    void boom() { fail(standard); }

    // The throw comes after the wait, when the frame resumes the routine. Thrown before the first
    // co_await, it could surface while the phase is still being armed, outside the step under
    // test.
    Routine afterAFrame() {
        co_await NextFrame();
        fail(standard);
    }
    Routine atTheEndOfTheFrame() {
        co_await EndOfFrame();
        fail(standard);
    }
    Routine onACondition() {
        // The condition captures this local copy instead of the component, so it doesn't reach
        // through `this` when it is polled. It fails inside the wait itself, which is why the log
        // is expected to name a wait condition and not the routine.
        const bool s = standard;
        co_await WaitUntil([s]() -> bool { fail(s); });
    }
};

/// Counts the frames it sees, to show that the next frame runs.
struct Witness : Component {
    int updates = 0, lates = 0;
    void update() override { ++updates; }
    void lateUpdate() override { ++lates; }
};

struct FocusLoss : InputSource {
    void poll(Input& in, const Time& t) override {
        if (t.frameCount == 1) in.setFocusChange(false);
    }
};

/// An input device that fails in the first frame.
struct FailingInput : InputSource {
    bool standard = true;
    explicit FailingInput(bool standardError) : standard(standardError) {}
    void poll(Input&, const Time& t) override {
        // Failing in frame 1 alone leaves the polling of the second step quiet.
        if (t.frameCount == 1) fail(standard);
    }
};

/// A world in its first frame's making: a kept witness, a kept object destroyed this frame and a
/// scene load asked for, so that the frame's own end can be checked.
struct Stage {
    // The scene and render callbacks set up below capture `this`, so a Stage must stay where it
    // was built: the tests keep it as a local and pass it on by reference.
    testworld::TestWorld world = enginetest::makeWorld();
    Ref<Object> doomed;
    Ref<Witness> witness;
    int renders = 0;
    std::optional<bool> scene1Throws;  // set: building the next scene throws (a standard error or not)
    Notification notification;
    std::vector<std::string> heard;

    Stage() {
        world->registerScene(0, "first", [](World& w) { w.createObject("first-scene"); });
        world->registerScene(1, "next", [this](World& w) {
            w.createObject("next-scene");
            // Thrown after the object is made, so a scene that fails halfway is still expected to
            // become the active one and to keep "next-scene".
            if (scene1Throws) fail(*scene1Throws);
        });
        world->loadSceneNow(0);
        Object& keep = world->createObject("witness");
        world->dontDestroyOnLoad(keep);
        witness = &keep.addComponent<Witness>();
        Object& d = world->createObject("doomed");
        // Kept across scene loads on purpose: otherwise the load of scene 1 would also take this
        // object away, and its absence would not prove that the frame carried out the destroy
        // request.
        world->dontDestroyOnLoad(d);
        doomed = &d;
        world->addSystem(FramePhase::Render, [this] { ++renders; });
    }
    /// A thrower in the first scene, made before the frame (its start runs in the frame).
    Thrower& thrower(const char* hook, bool standard) {
        return world->createObject("thrower").addComponent<Thrower>(hook, standard);
    }
    // Asks for both pieces of work, which the frame does at its end. The test calls this after
    // arming the phase, so a thrower that arm destroys is asked for ahead of the doomed object.
    void endTheFrameWithWork() {
        world->destroy(*doomed);
        world->loadScene(1);
    }
};

struct Phase {
    const char* name;
    // A part of the line is enough, as the notification entry shows: it leaves out the start of
    // the message. The names "thrower" and "next" in these texts come from Stage and have to
    // change together with it.
    const char* logged;  // what the error line names
    std::function<void(Stage&, bool standard)> arm;
};

// Builds one tween whose five callbacks each know their own stage name; the one whose name equals
// `stage` throws and the others do nothing. With "onUpdate", for instance, the start value is read
// and the value set normally before the failure.
void tweenThat(Stage& s, bool standard, const char* stage) {
    Thrower& t = s.thrower("", standard);
    // A std::string makes the comparisons below compare text and not pointers. Each callback keeps
    // its own copy, since the tween calls them during the step, after this function has returned.
    std::string st = stage;
    auto get = [st, standard] {
        if (st == "start value") fail(standard);
        return 0.0f;
    };
    auto set = [st, standard](float) {
        if (st == "value") fail(standard);
    };
    // Runs to 1.0 in 0 seconds, so start, value, update and completion all fall within the single
    // step the test checks. A longer tween would not reach onComplete in time.
    TweenHandle h = s.world->tweens().value(Ref<Tracked>(&t.object()), std::function<float()>(get),
                                            std::function<void(float)>(set), 1.0f, 0.0f);
    auto thrower = [st, standard](const char* mine) {
        return [st, standard, mine] {
            if (st == mine) fail(standard);
        };
    };
    h.setOnStart(thrower("onStart")).setOnUpdate(thrower("onUpdate")).setOnComplete(thrower("onComplete"));
}

// The first listener throws, the second notes what it heard; a thrower's update notifies.
void listenAndThrow(Stage& s, bool standard) {
    // Joined ahead of the listener that records, so "Success" reaches `heard` only if this failure
    // does not cut the notification short.
    s.notification.join([standard](const std::string&) { fail(standard); });
    s.notification.join([&s](const std::string& text) { s.heard.push_back(text); });
    s.thrower("", standard).notification = &s.notification;
}

// Built once and shared by all runs. The arm functions capture nothing and work on the Stage they
// are given, so no run leaves state behind for the next.
const std::vector<Phase>& phases() {
    static const std::vector<Phase> all = {
        {"awake", "awake of thrower",
         [](Stage& s, bool se) {
             // Made during the frame, by an input system, so that its awake runs inside the frame.
             s.world->addSystem(FramePhase::Input, [&s, se, done = false]() mutable {
                 // std::exchange returns the old `done`: false in the first frame, which makes the
                 // thrower, and true from then on. Without it the second step would make and fail
                 // another one.
                 if (!std::exchange(done, true)) s.thrower("awake", se);
             });
         }},
        {"onEnable", "onEnable of thrower",
         [](Stage& s, bool se) {
             s.world->addSystem(FramePhase::Input, [&s, se, done = false]() mutable {
                 if (!std::exchange(done, true)) s.thrower("onEnable", se);
             });
         }},
        {"start", "start of thrower", [](Stage& s, bool se) { s.thrower("start", se); }},
        {"update", "update of thrower", [](Stage& s, bool se) { s.thrower("update", se); }},
        {"lateUpdate", "lateUpdate of thrower", [](Stage& s, bool se) { s.thrower("lateUpdate", se); }},
        {"onDisable", "onDisable of thrower", [](Stage& s, bool se) { s.thrower("onDisable", se); }},
        {"onDestroy", "onDestroy of thrower",
         [](Stage& s, bool se) {
             Thrower& t = s.thrower("onDestroy", se);
             // Kept across loads so that its onDestroy comes from the destroy request below and
             // not from the scene change.
             s.world->dontDestroyOnLoad(t.object());
             s.world->destroy(t.object());  // removed before the doomed object, in the same phase
         }},
        {"focus hook", "onApplicationFocus of thrower",
         [](Stage& s, bool se) {
             s.thrower("onApplicationFocus", se);
             s.world->setInputSource(std::make_unique<FocusLoss>());
         }},
        {"input polling", "input polling",
         [](Stage& s, bool se) { s.world->setInputSource(std::make_unique<FailingInput>(se)); }},
        {"input system", "input system",
         [](Stage& s, bool se) { s.world->addSystem(FramePhase::Input, [se] { fail(se); }, "scripted"); }},
        {"physics system", "physics system",
         [](Stage& s, bool se) { s.world->addSystem(FramePhase::Physics, [se] { fail(se); }); }},
        {"render system", "render system",
         [](Stage& s, bool se) { s.world->addSystem(FramePhase::Render, [se] { fail(se); }); }},
        {"routine", "routine of thrower",
         [](Stage& s, bool se) {
             Thrower& t = s.thrower("", se);
             t.startRoutine(t.afterAFrame());
         }},
        {"end-of-frame routine", "routine of thrower",
         [](Stage& s, bool se) {
             Thrower& t = s.thrower("", se);
             t.startRoutine(t.atTheEndOfTheFrame());
         }},
        {"routine condition", "wait condition of a routine of thrower",
         [](Stage& s, bool se) {
             Thrower& t = s.thrower("", se);
             t.startRoutine(t.onACondition());
         }},
        {"delayed call", "delayed call of thrower",
         [](Stage& s, bool se) { s.thrower("", se).invoke(&Thrower::boom, 0); }},
        {"tween getter", "start value of tween on thrower", [](Stage& s, bool se) { tweenThat(s, se, "start value"); }},
        {"tween setter", "value of tween on thrower", [](Stage& s, bool se) { tweenThat(s, se, "value"); }},
        {"tween onStart", "onStart of tween on thrower", [](Stage& s, bool se) { tweenThat(s, se, "onStart"); }},
        {"tween onUpdate", "onUpdate of tween on thrower", [](Stage& s, bool se) { tweenThat(s, se, "onUpdate"); }},
        {"tween onComplete", "onComplete of tween on thrower",
         [](Stage& s, bool se) { tweenThat(s, se, "onComplete"); }},
        {"notification listener", "of a notification of \"Success\"",
         listenAndThrow},
        {"scene build", "building scene next", [](Stage& s, bool se) { s.scene1Throws = se; }},
    };
    return all;
}

}  // namespace

TEST(FrameGuard, AThrowInAnyPhaseIsLoggedAndTheFrameAndTheNextOneComplete) {
    for (const Phase& phase : phases()) {
        for (bool standard : {true, false}) {
            SCOPED_TRACE(std::string(phase.name) + (standard ? " / std::exception" : " / throw 42"));
            // A fresh world for each phase and each kind of throw, so a log line or a count can't
            // come from an earlier run.
            Stage s;
            phase.arm(s, standard);
            s.endTheFrameWithWork();
            ASSERT_NO_THROW(s.world->step(enginetest::kStep));

            const std::string error = standard ? "boom" : "unknown exception";
            EXPECT_TRUE(testworld::loggedError(*s.world, phase.logged)) << "names what was running";
            EXPECT_TRUE(testworld::loggedError(*s.world, "failed: " + error)) << "gives the error";
            EXPECT_FALSE(s.doomed) << "the frame's removals happened";
            EXPECT_EQ(s.world->activeSceneIndex(), 1) << "the frame's scene load happened";
            EXPECT_NE(s.world->find("next-scene"), nullptr);
            EXPECT_EQ(s.renders, 1);

            // The throwers of the first scene went with it, but the input, physics and render
            // systems stay registered and throw again here, so this step also covers a repeated
            // failure.
            ASSERT_NO_THROW(s.world->step(enginetest::kStep));
            ASSERT_TRUE(s.witness);
            EXPECT_EQ(s.witness->updates, 2) << "the next frame runs";
            EXPECT_EQ(s.witness->lates, 2);
            EXPECT_EQ(s.renders, 2);
        }
    }
}

TEST(FrameGuard, AThrowingListenerLeavesTheOthersAndItsCallerRunning) {
    Stage s;
    listenAndThrow(s, false);
    s.world->step(enginetest::kStep);
    EXPECT_EQ(s.heard, (std::vector<std::string>{"Success"})) << "the listener after the throwing one heard it";
    // The notification is sent from update, so a failure that got past the listener would have
    // been logged under this name.
    EXPECT_FALSE(testworld::loggedError(*s.world, "update of thrower")) << "the failure stopped at the listener";
}

// Both tweens sit on the same object. The failing one would last 1 second and the run covers 0.5,
// so a count of 1 means it was dropped at its first throw and did not merely finish. The other
// needs 0.1 seconds, reaches 1.0 and is gone as well, which leaves size 0.
TEST(FrameGuard, AFailingTweenStopsWithOneLineAndTheOthersGoOn) {
    auto w = enginetest::makeWorld();
    Object& o = w->createObject("mover");
    int failures = 0;
    float other = 0;
    w->tweens()
        .value(Ref<Tracked>(&o), std::function<float()>([] { return 0.0f; }),
               std::function<void(float)>([&](float) {
                   ++failures;
                   throw 42;
               }),
               1.0f, 1.0f);
    w->tweens().value(Ref<Tracked>(&o), std::function<float()>([&] { return other; }),
                      std::function<void(float)>([&](float v) { other = v; }), 1.0f, 0.1f);
    w->runFor(0.5, enginetest::kStep);
    EXPECT_EQ(failures, 1);
    EXPECT_FLOAT_EQ(other, 1.0f);
    EXPECT_EQ(w->tweens().size(), 0u);
}

// Unlike a failing tween, a component whose update throws stays in the loop: three steps give
// three identical lines, and the witness made after it still counts 3 updates.
TEST(FrameGuard, AThrowingUpdateIsLoggedEveryFrameAndTheComponentsAfterItStillRun) {
    auto w = enginetest::makeWorld();
    w->createObject("thrower").addComponent<Thrower>("update", false);
    Witness& after = w->createObject("after").addComponent<Witness>();
    w->runFor(3 * enginetest::kStep, enginetest::kStep);
    EXPECT_EQ(after.updates, 3);
    int lines = 0;
    // Compares the whole message, so lines about anything else add 0.
    for (const auto& l : w->trace().linesOf("log"))
        lines += l["msg"].get<std::string>() == "update of thrower failed: unknown exception";
    EXPECT_EQ(lines, 3);
}
