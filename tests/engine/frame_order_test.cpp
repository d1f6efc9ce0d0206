// The frame order: every phase runs once per frame, in the written order.
#include "world_fixture.h"

using namespace engine;

namespace {

// Records what runs in a frame as a list of words and compares it with the expected order. The
// component writes from its own hooks and keeps two endless routines going. Each update also
// queues a delayed call, a tween and a destroyed object, so that later phases of the same frame
// have something to record. The other tests cover clamped and scaled time, components without
// hooks, and systems added or removed while systems run.
struct Journal : Component {
    std::vector<std::string>* j;
    float tweened = 0;
    explicit Journal(std::vector<std::string>* jj) : j(jj) {}

    void start() override {
        startRoutine(everyFrame());
        startRoutine(endOfEveryFrame());
    }
    void update() override {
        j->push_back("update");
        // A delay of 0 is due in this same frame, after the routines have had their turn.
        invoke(&Journal::delayed, 0.0f);
        world().tweens().value(Ref<Tracked>(this), std::function<float()>([this] { return tweened; }),
                               std::function<void(float)>([this](float v) { tweened = v; }), 1.0f, 0.0f)
            .setOnUpdate([this] { j->push_back("tween"); });
        struct Doomed : Component {
            std::vector<std::string>* j;
            explicit Doomed(std::vector<std::string>* jj) : j(jj) {}
            void onDestroy() override { j->push_back("removal"); }
        };
        Object& doomed = world().createObject("doomed");
        doomed.addComponent<Doomed>(j);
        // Only queues the removal: onDestroy writes its entry after the end-of-frame routines have
        // run.
        world().destroy(doomed);
    }
    void lateUpdate() override { j->push_back("late"); }
    void delayed() { j->push_back("delayed"); }
    Routine everyFrame() {
        // Each turn suspends at the co_await, so the endless loop gives one entry per frame and
        // does not hold the frame up.
        for (;;) {
            co_await NextFrame();
            j->push_back("routine");
        }
    }
    Routine endOfEveryFrame() {
        for (;;) {
            co_await EndOfFrame();
            j->push_back("endofframe");
        }
    }
};

}  // namespace

TEST(FrameOrder, PhasesRunInTheWrittenOrder) {
    std::vector<std::string> j;  // outlives the world, whose teardown still records hooks
    auto w = enginetest::makeWorld();
    w->addSystem(FramePhase::Input, [&] { j.push_back("input"); });
    w->addSystem(FramePhase::Physics, [&] { j.push_back("physics"); });
    w->addSystem(FramePhase::Render, [&] { j.push_back("render"); });
    w->registerScene(0, "s", [&](World& world) { world.createObject("keep").addComponent<Journal>(&j); });
    w->loadSceneNow(0);
    w->dontDestroyOnLoad(*w->find("keep"));
    w->step(enginetest::kStep);  // the start frame
    // Drops the entries of the frame that ran start and launched the routines, leaving one steady
    // frame to compare.
    j.clear();
    w->loadScene(0);
    // Replaces the builder after the load was requested but before the step carries it out. The
    // load therefore runs this one, which records the moment it happens.
    w->registerScene(0, "s", [&](World&) { j.push_back("sceneload"); });
    w->step(enginetest::kStep);
    EXPECT_EQ(j, (std::vector<std::string>{"input", "physics", "update", "routine", "delayed", "tween", "late", "render",
                                           "endofframe", "removal", "sceneload"}));
}

TEST(FrameOrder, FrameTimeIsClampedAndScaled) {
    auto w = enginetest::makeWorld();
    w->step(2.0);
    EXPECT_FLOAT_EQ(w->time().deltaTime, 1.0f / 3.0f);
    EXPECT_EQ(w->time().frameCount, 1);
    w->time().timeScale = 0.5f;
    w->step(0.1);
    EXPECT_FLOAT_EQ(w->time().deltaTime, 0.05f);
    EXPECT_FLOAT_EQ(w->time().unscaledDeltaTime, 0.1f);
    // Scaled time adds up to 1/3 + 0.1 * 0.5, about 0.383, and unscaled time to 1/3 + 0.1, about
    // 0.433. The first step of 2 s counts as 1/3 s in both, so the clamp applies to unscaled time
    // too.
    EXPECT_NEAR(w->time().time, 1.0 / 3.0 + 0.05, 1e-6);
    EXPECT_NEAR(w->time().unscaledTime, 1.0 / 3.0 + 0.1, 1e-6);
}

TEST(FrameOrder, ComponentsWithoutAFrameHookAreNotTicked) {
    auto w = enginetest::makeWorld();
    struct Passive : Component {};
    int updates = 0;
    struct Active : Component {
        int* n;
        explicit Active(int* nn) : n(nn) {}
        void update() override { ++*n; }
    };
    for (int i = 0; i < 10; ++i) w->createObject("p").addComponent<Passive>();
    w->createObject("a").addComponent<Active>(&updates);
    w->runFor(5 * enginetest::kStep, enginetest::kStep);
    EXPECT_EQ(updates, 5);
}

TEST(FrameOrder, SystemsAddedOrRemovedWhileSystemsRunWaitOrStopAtOnce) {
    std::vector<std::string> j;
    auto w = enginetest::makeWorld();
    // Declared ahead of the lambda that captures them by reference. They get their ids from
    // addSystem afterwards and are read only when the system runs in a step.
    int self = 0, later = 0;
    // Removes itself and a later system of its phase, adds one for this phase and one for a
    // later phase; its captured text must survive its own removal (the function is still running).
    self = w->addSystem(FramePhase::Input, [&, tag = std::string("self, a text longer than any short-string buffer")] {
        w->removeSystem(self);
        w->removeSystem(later);
        w->addSystem(FramePhase::Input, [&] { j.push_back("added input"); });
        w->addSystem(FramePhase::Render, [&] { j.push_back("added render"); });
        j.push_back(tag.substr(0, 4));
    });
    // Its own state lives from frame to frame.
    w->addSystem(FramePhase::Input, [&, frames = 0]() mutable { j.push_back("counter " + std::to_string(++frames)); });
    later = w->addSystem(FramePhase::Input, [&] { j.push_back("later"); });
    w->step(enginetest::kStep);
    // The removed system writes nothing although its turn was still to come. The new input system
    // waits for the next frame, while the render phase still lies ahead and takes its new system
    // at once.
    EXPECT_EQ(j, (std::vector<std::string>{"self", "counter 1", "added render"}));
    j.clear();
    w->step(enginetest::kStep);
    // The first system is gone, so nothing is added a second time and each added system writes
    // once.
    EXPECT_EQ(j, (std::vector<std::string>{"counter 2", "added input", "added render"}));
    w->removeSystem(later);  // already gone: nothing happens
    j.clear();
    w->step(enginetest::kStep);
    EXPECT_EQ(j, (std::vector<std::string>{"counter 3", "added input", "added render"}));
}
