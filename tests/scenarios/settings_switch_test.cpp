// The settings panel's switches in the real game, tapped on the screen: sound off silences the
// music and every effect for this level and the next; vibration off stops every haptic; the
// panel folded away takes no tap.
#include <gtest/gtest.h>

#include "game_run.h"
#include "engine_api/audio.h"
#include "shell/loadingscreen.h"

namespace scenario {
namespace {

engine::Object& object(GameRun& run, const char* name) {
    engine::Object* o = run.world().find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
}

// Opens the settings panel by tapping its button and waits for the unfolding to end. The
// loading panel covers the screen for the first half second of a level, so wait for it first.
void openSettings(GameRun& run) {
    ASSERT_TRUE(run.runUntil(
        [] {
            return UIMANAGER::inst && LOADINGSCREEN::Instance && !GameRun::up(LOADINGSCREEN::Instance->loadingpanel);
        },
        2));
    run.tapOn(object(run, "settings"));
    run.runFor(1.0);
    ASSERT_TRUE(UIMANAGER::inst->settingsopened);
    ASSERT_FLOAT_EQ(UIMANAGER::inst->settingspanel->localScale().y, 1);
}

float volumeOf(engine::Ref<engine::AudioSource> s) { return s ? s->volume() : -1; }

TEST(SettingsSwitches, AFoldedPanelTakesNoTapAndAnOpenOneSwitchesSoundOff) {
    GameRun run({.autopilot = {{"reaction", 3.0}}});
    run.runFor(1.0);
    // Folded (scaled to nothing): a tap where the switch would be reaches nothing.
    run.tapOn(object(run, "soundonoff"));
    run.step(2);
    EXPECT_EQ(run.world().prefs().getInt("SOUND", -1), 0);
    EXPECT_FALSE(run.firstAt("tap", {{"button", "soundonoff"}}).has_value());

    openSettings(run);
    run.tapOn(object(run, "soundonoff"));
    run.step(2);
    EXPECT_EQ(run.world().prefs().getInt("SOUND", -1), 1);
    EXPECT_EQ(volumeOf(Mainmanager::inst->musicaudiosource), 0);
    EXPECT_EQ(volumeOf(Mainmanager::inst->AS), 0);
    EXPECT_TRUE(GameRun::up(UIMANAGER::inst->soundbutton->child(0)));
    run.tapOn(object(run, "settings"));  // fold it again: it closes over 0.6 s
    run.runFor(1.0);
    EXPECT_FALSE(UIMANAGER::inst->settingsopened);
    EXPECT_FLOAT_EQ(UIMANAGER::inst->settingspanel->localScale().y, 0);

    // Two whole levels in silence: no music starts and nothing is heard.
    const double from = run.now();
    ASSERT_TRUE(run.playLevels(2));
    EXPECT_TRUE(run.lines("sound", {{"clip", "bg"}}, from).empty());
    EXPECT_TRUE(run.lines("sound", {{"clip", "bg2"}}, from).empty());
    for (const auto& l : run.lines("sound", scenario::json::object(), from))
        EXPECT_EQ(l["volume"].get<double>(), 0.0) << l.dump();
    EXPECT_EQ(volumeOf(Mainmanager::inst->AS), 0);
}

TEST(SettingsSwitches, VibrationOffStopsEveryHapticUntilItIsSwitchedOnAgain) {
    GameRun run({.autopilot = {{"reaction", 3.0}}});
    openSettings(run);
    run.tapOn(object(run, "vibrationonof"));
    run.step(2);
    EXPECT_EQ(run.world().prefs().getInt("IsHaptic", -1), 0);
    EXPECT_TRUE(GameRun::up(UIMANAGER::inst->vibrationbutton->child(0)));
    const double off = run.now();
    ASSERT_TRUE(run.playLevels(1));
    EXPECT_TRUE(run.lines("haptic", scenario::json::object(), off).empty());

    // On again in the next level: the pickups vibrate again.
    ASSERT_TRUE(run.runUntil([&] { return GameRun::screen(&UIMANAGER::weightgoal); }, 3));
    openSettings(run);
    run.tapOn(object(run, "vibrationonof"));
    run.step(2);
    EXPECT_EQ(run.world().prefs().getInt("IsHaptic", -1), 1);
    EXPECT_FALSE(GameRun::up(UIMANAGER::inst->vibrationbutton->child(0)));
    const double on = run.now();
    ASSERT_TRUE(run.playLevels(2));
    EXPECT_FALSE(run.lines("haptic", {{"pattern", "heavy"}}, on).empty());
    EXPECT_FALSE(run.lines("haptic", {{"pattern", "success"}}, on).empty());
}

}  // namespace
}  // namespace scenario
