// The scene loader's one load at a time: a request made while another is under way is refused
// with a log line, the load under way goes on, and a waiter on a refused load ends.
#include "world_fixture.h"

using namespace engine;

namespace {

/// Waits for a load as the game's loader does, and notes when its wait ended.
struct Waiter : Component {
    bool ended = false;
    Routine wait(std::shared_ptr<AsyncLoad> load) {
        while (!load->isDone) co_await NextFrame();
        ended = true;
    }
};

testworld::TestWorld threeScenes() {
    auto w = enginetest::makeWorld();
    for (int i = 0; i < 3; ++i)
        w->registerScene(i, "s" + std::to_string(i), [i](World& world) { world.createObject("in-" + std::to_string(i)); });
    w->loadSceneNow(0);
    return w;
}

std::size_t scenesBuilt(World& w) { return w.trace().linesOf("scene").size(); }

}  // namespace

TEST(SceneLoader, ARequestWhileALoadIsUnderWayIsRefusedAndTheFirstLoadsOnce) {
    struct Case {
        const char* name;
        bool firstAsync, secondAsync;
    };
    for (const Case& c : {Case{"load, then load", false, false}, Case{"load, then async", false, true},
                          Case{"async, then load", true, false}, Case{"async, then async", true, true}}) {
        SCOPED_TRACE(c.name);
        auto w = threeScenes();
        const std::size_t before = scenesBuilt(*w);
        std::shared_ptr<AsyncLoad> first, second;
        if (c.firstAsync) {
            first = w->loadSceneAsync(1);
            w->step(enginetest::kStep);  // a frame into the load
        } else {
            w->loadScene(1);  // built at the end of this frame: ask again before that
        }
        if (c.secondAsync)
            second = w->loadSceneAsync(2);
        else
            w->loadScene(2);
        EXPECT_TRUE(testworld::loggedError(*w, "Load of scene 2 refused: the load of scene 1 is under way"));
        if (second) {
            EXPECT_TRUE(second->isDone) << "a refused load reports done at once";
            EXPECT_TRUE(second->refused);
            EXPECT_FLOAT_EQ(second->progress, 0);
        }
        w->runFor(20 * enginetest::kStep, enginetest::kStep);
        EXPECT_EQ(w->activeSceneIndex(), 1);
        EXPECT_EQ(scenesBuilt(*w), before + 1) << "the load under way happened, once";
        EXPECT_NE(w->find("in-1"), nullptr);
        EXPECT_EQ(w->find("in-2"), nullptr);
        if (first) {
            EXPECT_TRUE(first->isDone);
            EXPECT_FALSE(first->refused);
        }

        // Once built, the loader takes requests again.
        w->loadScene(2);
        w->step(enginetest::kStep);
        EXPECT_EQ(w->activeSceneIndex(), 2);
    }
}

TEST(SceneLoader, ARoutineWaitingOnARefusedLoadEndsAndTheOtherWaitsForItsScene) {
    auto w = threeScenes();
    Object& keep = w->createObject("waiters");
    w->dontDestroyOnLoad(keep);
    Waiter& accepted = keep.addComponent<Waiter>();
    Waiter& refused = keep.addComponent<Waiter>();
    accepted.startRoutine(accepted.wait(w->loadSceneAsync(1)));
    refused.startRoutine(refused.wait(w->loadSceneAsync(1)));  // the same scene twice: a double tap
    w->step(enginetest::kStep);
    EXPECT_TRUE(refused.ended);
    EXPECT_FALSE(accepted.ended);
    w->runFor(20 * enginetest::kStep, enginetest::kStep);
    EXPECT_TRUE(accepted.ended);
    EXPECT_EQ(w->activeSceneIndex(), 1);
}

TEST(SceneLoader, TheSceneBeingBuiltMayAskForTheNextLoad) {
    auto w = enginetest::makeWorld();
    w->registerScene(0, "start", [](World&) {});
    w->registerScene(1, "hop", [](World& world) { world.loadScene(2); });
    w->registerScene(2, "end", [](World& world) { world.createObject("end"); });
    w->loadSceneNow(0);
    auto load = w->loadSceneAsync(1);
    w->runFor(20 * enginetest::kStep, enginetest::kStep);
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(w->activeSceneIndex(), 2);
    EXPECT_FALSE(testworld::loggedError(*w, "refused"));
}
