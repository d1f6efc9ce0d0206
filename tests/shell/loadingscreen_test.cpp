// LOADINGSCREEN: the stored level number, the one persistent loader, and the asynchronous load
// with its progress bar and panel.
#include "level_scene.h"

using leveltest::kStep;
using leveltest::Level;

namespace {

// The tests follow one loader from its own scene through the asynchronous load into the game
// scene, reading its panel and bar through LOADINGSCREEN::Instance. The instance outlives scene
// changes, so panel() and fill() work in either scene, but only once this helper has run: it loads
// the loader scene at once and gives it one frame to start. Stored values are read from the prefs,
// scene loads and sounds from the trace.
void startAtLoader(Level& level) {
    level.world().loadSceneNow(leveltest::kLoaderScene);
    level.frame();
}

engine::Object& panel() { return *LOADINGSCREEN::Instance->loadingpanel; }
float fill() { return LOADINGSCREEN::Instance->loadingbar->fillAmount(); }

}  // namespace

TEST(LoadingScreen, CreatesTheLevelNumberAndLoadsTheGameSceneWithTheBar) {
    Level level;
    startAtLoader(level);
    EXPECT_EQ(level.prefs().getInt("LEVEL", -1), 0);
    EXPECT_TRUE(panel().activeSelf());
    std::vector<float> bar;
    // The cap of 20 frames ends the loop when a load stalls, so the assertion below fails instead
    // of the test hanging.
    while (level.world().activeSceneIndex() != leveltest::kGameScene && bar.size() < 20) {
        level.frame();
        bar.push_back(fill());
    }
    ASSERT_EQ(level.world().activeSceneIndex(), leveltest::kGameScene);
    // Eight frames of load: progress 1/8, 2/8, ... shown as progress / 0.8, full from 0.8 on.
    ASSERT_GE(bar.size(), 6u);
    EXPECT_NEAR(bar[0], 0.125f / 0.8f, 1e-4);
    EXPECT_NEAR(bar[1], 0.25f / 0.8f, 1e-4);
    // This is the last value short of full: 0.75 / 0.8 is 0.9375, while the next step, 0.875 /
    // 0.8, would be about 1.09 and is held at 1.
    EXPECT_FLOAT_EQ(bar[5], 0.75f / 0.8f);
    EXPECT_FLOAT_EQ(fill(), 1) << "progress 0.875 shows a full bar";
    EXPECT_NE(GAMEMANAGER::inst.get(), nullptr);
    EXPECT_TRUE(LOADINGSCREEN::Instance) << "the loader survives the scene change";

    const double loadedAt = level.now();
    level.run(0.45);
    EXPECT_TRUE(panel().activeSelf()) << "the panel covers the first half second";
    level.run(0.1);
    EXPECT_FALSE(panel().activeSelf());
    // A wait can only end on a frame, so the hiding is accepted from 0.5 s up to 0.5 s plus two
    // steps after the load.
    EXPECT_NEAR(level.lastActive("loadingpanel", false) - loadedAt, 0.5 + kStep, kStep + 1e-4);
}

TEST(LoadingScreen, KeepsAStoredLevelNumber) {
    Level level;
    level.prefs().setInt("LEVEL", 17);
    startAtLoader(level);
    EXPECT_EQ(level.prefs().getInt("LEVEL", -1), 17);
}

TEST(LoadingScreen, ASecondLoaderRemovesItselfAndTheFirstStays) {
    Level level;
    startAtLoader(level);
    level.run(1);
    engine::Ref<LOADINGSCREEN> first = LOADINGSCREEN::Instance;  // a Ref: the same instance, not the same address
    ASSERT_NE(first.get(), nullptr);
    // A loader creates LEVEL when it is missing, as the first test shows. With the key deleted,
    // its continued absence proves that the duplicate stopped before that work.
    level.prefs().deleteKey("LEVEL");
    level.world().loadScene(leveltest::kLoaderScene);
    level.run(1);
    EXPECT_EQ(LOADINGSCREEN::Instance, first);
    EXPECT_EQ(level.world().findObjectsOfType<LOADINGSCREEN>(true).size(), 1u);
    EXPECT_EQ(level.world().activeSceneIndex(), leveltest::kLoaderScene) << "the duplicate started no load";
    EXPECT_FALSE(level.prefs().hasKey("LEVEL")) << "nothing else happens for the duplicate";
}

TEST(LoadingScreen, NextLevelGoesThroughTheLoader) {
    Level level;
    startAtLoader(level);
    level.run(1);
    level.ui().showLC();
    // A Ref, not an address: the new instance may be given the old one's memory.
    engine::Ref<GAMEMANAGER> before = GAMEMANAGER::inst;
    level.ui().NEXT();
    EXPECT_FALSE(before->GAMERUNNING);
    level.frame();
    EXPECT_TRUE(panel().activeSelf());
    level.run(0.3);
    ASSERT_NE(GAMEMANAGER::inst.get(), nullptr);
    EXPECT_NE(GAMEMANAGER::inst, before) << "a new scene, a new GAMEMANAGER";
    // showLC raised LEVEL from 0 to 1, so the scene built after NEXT must already use the new
    // number.
    EXPECT_EQ(level.mm().weightrequired, 50) << "level 1 was built";
    EXPECT_EQ(level.times("sound", "clip", "buttonsound").size(), 1u);
}

TEST(LoadingScreen, ADoubleTapOnNextLoadsOnceAndLeavesNoRoutineBehind) {
    Level level;
    startAtLoader(level);
    level.run(1);
    level.ui().showLC();
    const std::size_t scenesBefore = level.world().trace().linesOf("scene").size();
    level.ui().NEXT();
    // No frame runs between the two taps, so the second arrives while the first one's load is
    // still pending.
    level.ui().NEXT();
    EXPECT_TRUE(level.loggedError("refused")) << "the second tap's load is refused, with a line";
    for (int i = 0; i < 20 && level.world().trace().linesOf("scene").size() == scenesBefore; ++i) level.frame();
    ASSERT_EQ(level.world().trace().linesOf("scene").size(), scenesBefore + 1);
    EXPECT_FLOAT_EQ(fill(), 1);

    level.run(0.45);
    EXPECT_TRUE(panel().activeSelf()) << "the refused tap does not hide the panel early";
    level.run(0.1);
    EXPECT_FALSE(panel().activeSelf());
    level.run(1);
    EXPECT_EQ(level.world().trace().linesOf("scene").size(), scenesBefore + 1) << "loaded once";

    // No routine of the loader is left waiting: nothing writes the bar any more.
    LOADINGSCREEN::Instance->loadingbar->setFillAmount(0.25f);
    level.run(1);
    EXPECT_FLOAT_EQ(fill(), 0.25f);
}
