// UIMANAGER: first activation, starting a run, the level-complete and level-fail screens, the
// dance, the offer buttons, retry, and the settings panel with its two switches.
#include <set>

#include "level_scene.h"
#include "shell/haptictouchmanager.h"

using leveltest::kStep;
using leveltest::Level;

namespace {

// A switch button's first child is its off picture, so an active child means the switch is shown
// as off; the button must exist in the loaded scene. The tests build a level, call the UI's button
// methods directly instead of sending taps, and run the clock where an animation or a scene change
// needs time. Results are read from the panels, the stored values, the audio volumes and the
// trace.
bool offShown(Level& level, const char* button) { return level.world().find(button)->child(0)->activeSelf(); }

}  // namespace

TEST(UiManager, FirstLaunchStoresSoundOnAndShowsBothSwitchesOn) {
    Level level;
    level.load();
    // SOUND is stored inverted: 0 is on with full volume, and other values are off. IsHaptic uses
    // 0 for off, so the two switches must not share one test for zero. First launch writes SOUND
    // but leaves IsHaptic missing.
    EXPECT_EQ(level.prefs().getInt("SOUND", -1), 0);
    EXPECT_FLOAT_EQ(level.mm().AS->volume(), 1);
    EXPECT_FLOAT_EQ(level.mm().musicaudiosource->volume(), 1);
    EXPECT_FALSE(offShown(level, "soundbutton"));
    EXPECT_FALSE(level.prefs().hasKey("IsHaptic"));
    EXPECT_FALSE(offShown(level, "vibrationbutton"));
    EXPECT_EQ(level.ui().weighttxt->text(), "60kg");
}

TEST(UiManager, StoredSwitchesOffShowTheOffPictures) {
    Level level;
    level.prefs().setInt("SOUND", 5);
    level.prefs().setInt("IsHaptic", 0);
    level.load();
    EXPECT_EQ(level.prefs().getInt("SOUND", -1), 5) << "an existing value is kept";
    EXPECT_FLOAT_EQ(level.mm().AS->volume(), 0);
    EXPECT_TRUE(offShown(level, "soundbutton"));
    EXPECT_TRUE(offShown(level, "vibrationbutton"));
    level.ui().soundonoff();
    EXPECT_EQ(level.prefs().getInt("SOUND", -1), 0) << "any value but 0 counts as off; the switch writes 0";
    EXPECT_FALSE(offShown(level, "soundbutton"));
}

TEST(UiManager, StartToPlayStartsTheRunShowsTheHudTiltsTheCameraAndPlaysMusic) {
    Level level;
    level.load();
    level.run(5.5);
    level.ui().starttoplay();
    EXPECT_FALSE(level.ui().startpanel->activeSelf());
    EXPECT_TRUE(level.gm().GAMERUNNING);
    EXPECT_TRUE(level.ui().Hud->activeSelf());
    EXPECT_EQ(level.world().trace().linesOf("sound").size(), 1u);
    engine::Object& camera = *level.world().find("Main Camera");
    level.run(0.25);
    const float halfway = engine::Quat::angle(camera.localRotation(), engine::Quat::identity());
    // The tilt runs from no rotation to 18 degrees about x. Half of it, 9 degrees, after 0.25 s
    // means a full length of 0.5 s at linear speed; the further 0.3 s passes that end, where the
    // angle must hold.
    EXPECT_NEAR(halfway, 9, 0.3) << "linear easing";
    level.run(0.3);
    EXPECT_NEAR(engine::Quat::angle(camera.localRotation(), engine::Quat::euler({18, 0, 0})), 0, 0.05);
}

TEST(UiManager, LevelCompleteAdvancesTheLevelAndShowsItsNumber) {
    Level level;
    level.load();
    // Both objects are switched on first, so finding them off afterwards proves that showLC hid
    // them.
    level.ui().spclitem->setActive(true);
    level.ui().Hud->setActive(true);
    level.ui().showLC();
    EXPECT_EQ(level.prefs().getInt("LEVEL", -1), 1);
    // The label shows the number after the increase: LEVEL goes from 0 to 1 and the text reads 1,
    // not 0.
    EXPECT_EQ(level.ui().levelno->text(), "Level 1");
    EXPECT_TRUE(level.ui().levelcomplete->activeSelf());
    EXPECT_FALSE(level.ui().Hud->activeSelf());
    EXPECT_FALSE(level.ui().spclitem->activeSelf());
    auto* image = level.ui().levelcomplete->getComponent<engine::ui::Image>();
    level.run(1);
    // At 1 s the fade is still between its limits, and by 2.1 s it has come to rest at 0.1.
    EXPECT_GT(image->opacity(), 0.1f);
    EXPECT_LT(image->opacity(), 1.0f);
    level.run(1.1);
    EXPECT_NEAR(image->opacity(), 0.1f, 1e-5);
    level.ui().showLC();
    EXPECT_EQ(level.ui().levelno->text(), "Level 2") << "every call advances the level";
}

TEST(UiManager, LevelFailLeavesTheLevel) {
    Level level;
    level.prefs().setInt("LEVEL", 4);
    level.load();
    level.ui().Hud->setActive(true);
    level.ui().showLF();
    EXPECT_TRUE(level.ui().levelfail->activeSelf());
    EXPECT_FALSE(level.ui().Hud->activeSelf());
    EXPECT_EQ(level.prefs().getInt("LEVEL", -1), 4);
}

TEST(UiManager, DanceShowsTheEffectTheCameraAndPicksOneOfFiveDances) {
    std::set<int> dances;
    // The seed decides which dance is picked, so forty seeds give a varied yet repeatable sample.
    // With an even pick among five, the chance that forty tries miss one of them is below 0.1
    // percent.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        Level level(seed);
        level.load();
        level.ui().playerdance();
        EXPECT_TRUE(level.world().find("rig")->child(0)->activeSelf());
        EXPECT_EQ(level.times("particles", "obj", "effect").size(), 1u);
        EXPECT_TRUE(level.ui().rawimage->activeSelf());
        EXPECT_TRUE(level.player().mycamera->activeSelf());
        EXPECT_FALSE(level.player().levelfailcamera->activeSelf());
        EXPECT_EQ(level.times("sound", "clip", "lc").size(), 1u);
        dances.insert(level.action());
    }
    // Comparing whole sets checks both directions: each action from 8 to 12 turns up, and no other
    // number does.
    EXPECT_EQ(dances, (std::set<int>{8, 9, 10, 11, 12}));
}

TEST(UiManager, DanceAfterARagdollUsesTheOtherCamera) {
    Level level;
    level.load();
    // The ragdoll is what changes the choice of camera; the call to playerdance is the same as in
    // the test above.
    level.player().activeragdol();
    level.ui().playerdance();
    EXPECT_TRUE(level.player().levelfailcamera->activeSelf());
    EXPECT_FALSE(level.player().mycamera->activeSelf());
}

TEST(UiManager, CheeringShowsTheBannerWithTheText) {
    Level level;
    level.load();
    level.ui().cheering("GOOD FIT");
    EXPECT_TRUE(level.ui().cheerup->activeSelf());
    EXPECT_EQ(level.ui().cheers->text(), "GOOD FIT");
}

TEST(UiManager, BreakItLeavesTheOfferUp) {
    Level level;
    level.load();
    level.ui().spclitem->setActive(true);
    level.ui().breakit();
    // Three seconds of frames give a delayed hiding of the offer, or a delayed level-complete
    // screen, time to show up.
    level.run(3);
    EXPECT_TRUE(level.ui().spclitem->activeSelf());
    EXPECT_FALSE(level.ui().levelcomplete->activeSelf());
    EXPECT_EQ(level.prefs().getInt("SF", -1), 0);
}

TEST(UiManager, RetryReloadsTheSameLevelAtOnce) {
    Level level;
    level.prefs().setInt("LEVEL", 1);
    level.load();
    level.run(5.5);
    level.ui().starttoplay();
    // A Ref, not an address: the new instance may be given the old one's memory.
    engine::Ref<GAMEMANAGER> before = GAMEMANAGER::inst;
    level.ui().retry();
    // This is read before the next frame, while the old scene and its GAMEMANAGER still exist:
    // retry stops the run at once, but the scene is replaced only when a frame runs.
    EXPECT_FALSE(before->GAMERUNNING);
    level.frame();
    ASSERT_NE(GAMEMANAGER::inst.get(), nullptr);
    EXPECT_NE(GAMEMANAGER::inst, before);
    // A single frame is enough because retry goes straight back to the game scene, without the
    // loader in between.
    EXPECT_EQ(level.world().activeSceneIndex(), leveltest::kGameScene);
    EXPECT_EQ(level.prefs().getInt("LEVEL", -1), 1);
    EXPECT_EQ(level.mm().weightrequired, 50);
}

TEST(UiManager, SettingsPanelOpensAndClosesOnUnscaledTime) {
    Level level;
    level.load();
    level.world().time().timeScale = 0;  // the panel ignores the game's time scale
    engine::Object& panel = *level.ui().settingspanel;
    level.ui().settings();
    EXPECT_TRUE(level.ui().settingsopened) << "changes when the animation starts";
    level.run(0.55);
    // Opening has two stages. The panel has its full height by 0.55 s while its first child is
    // still growing, and both children are at full size by 0.9 s.
    EXPECT_FLOAT_EQ(panel.localScale().y, 1);
    EXPECT_LT(panel.child(0)->localScale().x, 1);
    level.run(0.35);
    EXPECT_EQ(panel.child(0)->localScale(), (engine::Vec3{1, 1, 1}));
    EXPECT_EQ(panel.child(1)->localScale(), (engine::Vec3{1, 1, 1}));

    level.ui().settings();
    EXPECT_FALSE(level.ui().settingsopened);
    level.run(0.35);
    // Closing folds the panel first, flat by 0.35 s, and the first child has shrunk to nothing by
    // 0.7 s.
    EXPECT_FLOAT_EQ(panel.localScale().y, 0);
    level.run(0.35);
    EXPECT_EQ(panel.child(0)->localScale(), (engine::Vec3{0, 0, 0}));
}

TEST(UiManager, SoundSwitchTogglesTheStoreAndTheVolumesWithoutClickOrHaptic) {
    Level level;
    level.load();
    level.ui().soundonoff();
    EXPECT_EQ(level.prefs().getInt("SOUND", -1), 1);
    EXPECT_FLOAT_EQ(level.mm().AS->volume(), 0);
    EXPECT_FLOAT_EQ(level.mm().musicaudiosource->volume(), 0);
    EXPECT_TRUE(offShown(level, "soundbutton"));
    level.ui().soundonoff();
    EXPECT_EQ(level.prefs().getInt("SOUND", -1), 0);
    EXPECT_FLOAT_EQ(level.mm().AS->volume(), 1);
    EXPECT_FALSE(offShown(level, "soundbutton"));
    // Without a field and value to match, any sound line at all would count here, and likewise any
    // haptic line below.
    EXPECT_TRUE(level.times("sound").empty());
    EXPECT_TRUE(level.times("haptic").empty());
}

TEST(UiManager, VibrationSwitchTogglesTheStoredSettingAndSilencesTheHaptics) {
    Level level;
    level.load();
    level.ui().vibrationonof();
    EXPECT_EQ(level.prefs().getInt("IsHaptic", -1), 0);
    EXPECT_TRUE(offShown(level, "vibrationbutton"));
    // Junk food gives the heavy pattern when the switch is on, as the end of this test shows, so
    // the empty list here is the switch's doing.
    level.eat(level.spawnFood(FOOD::food::junk));
    EXPECT_TRUE(level.times("haptic").empty());
    level.ui().vibrationonof();
    EXPECT_EQ(level.prefs().getInt("IsHaptic", -1), 1);
    EXPECT_FALSE(offShown(level, "vibrationbutton"));
    level.eat(level.spawnFood(FOOD::food::junk));
    EXPECT_EQ(level.times("haptic", "pattern", "heavy").size(), 1u);
}

TEST(UiManager, StartingARunAndTheOfferAskTheAdLayer) {
    leveltest::LevelOptions options;
    // The other tests in this group run without asking for the ad layer. Here it has to exist,
    // because the checks read the request flags and the placement from its instances.
    options.ads = true;
    Level level(1, options);
    level.load();
    level.run(5.5);
    ASSERT_TRUE(PluginManager::Instance);
    // The flag is checked before the run starts, so the true value afterwards can only come from
    // starttoplay.
    EXPECT_FALSE(PluginManager::Instance->isInterstitialRequest);
    level.ui().starttoplay();
    EXPECT_TRUE(PluginManager::Instance->isInterstitialRequest);
    EXPECT_TRUE(PluginManager::Instance->isRewardedRequest);
    level.ui().spclitem->setActive(true);
    level.ui().breakit();
    EXPECT_EQ(AdmobHandler_Harlow::Instance->placement(), Placement::BreakIt);
    EXPECT_TRUE(level.ui().spclitem->activeSelf()) << "the offer stays until the reward or nothanks";
    level.ui().showLC();
    level.ui().showLF();
    // The second of frames lets whatever the two end screens started run on with ads present, so
    // that a failure would be logged before the check.
    level.run(1);
    EXPECT_FALSE(level.loggedError("failed"));
}
