// specialfood: the stored progress, one step with its counter and glass, the unlock show, the
// cycle across levels and the wrap of the unlock count.
#include "level_scene.h"

using leveltest::kStep;
using leveltest::Level;

namespace {

// The parameter is unused: the glass is reached through the static `inst`, so a scene must have
// been loaded first.
engine::Object& glass(Level&) { return *specialfood::inst->glass; }
std::string percent() { return specialfood::inst->tt->text(); }

/// Loads a level, grants a step at `after` seconds and runs until the level-complete screen.
void playStep(Level& level, double after = 0.5) {
    // Works on the stored preferences of the level passed in, so repeated calls build on each
    // other's progress. The six seconds at the end cover the longer of the two endings, 5.1 s
    // after an unlocking step.
    level.world().loadScene(leveltest::kGameScene);
    level.frame();
    level.frame();
    level.run(after);
    specialfood::inst->openglass();
    level.run(6);
}

}  // namespace

TEST(SpecialFood, FreshInstallCreatesBothKeysAndShowsZero) {
    Level level;
    level.load();
    EXPECT_TRUE(level.prefs().hasKey("SF"));
    EXPECT_TRUE(level.prefs().hasKey("SFUNLOCKED"));
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(level.prefs().getInt("SF", -1), 0);
    EXPECT_EQ(level.prefs().getInt("SFUNLOCKED", -1), 0);
    EXPECT_EQ(percent(), "0%");
}

TEST(SpecialFood, AStepCountsUpRaisesTheGlassThenCompletesTheLevel) {
    Level level;
    level.prefs().setInt("SF", 1);
    level.load();
    EXPECT_EQ(percent(), "33%");
    // This is the world height, while the checks on the glass read its local height: after the
    // step the local y is this value plus 33 * 2.
    const float y0 = glass(level).position().y;
    const float displayY = specialfood::inst->object().position().y;
    EXPECT_FLOAT_EQ(glass(level).localPosition().y, displayY + 33) << "its world y + 33 per step";
    level.run(1);
    const double t0 = level.now();
    specialfood::inst->openglass();
    EXPECT_EQ(level.prefs().getInt("SF", -1), 2);
    EXPECT_TRUE(level.gm().vibrate);
    // The reads fall at 0.25 s, 1.05 s and 1.85 s: before the counter starts, while it runs, and
    // just after the movement ends at 1.8 s.
    level.run(0.25);
    EXPECT_EQ(percent(), "33%") << "the counter waits 0.3 s";
    level.run(0.8);
    const int mid = std::stoi(percent());
    EXPECT_GT(mid, 33);
    EXPECT_LT(mid, 66);
    level.run(0.8);
    EXPECT_EQ(percent(), "66%");
    EXPECT_FALSE(level.gm().vibrate);
    EXPECT_NEAR(glass(level).localPosition().y, y0 + 66, 1e-3);
    const auto pulses = level.times("haptic", "pattern", "medium");
    ASSERT_FALSE(pulses.empty());
    EXPECT_LT(pulses.back() - t0, 1.8 + 1e-4) << "pulses only while the glass moves";
    EXPECT_TRUE(level.times("haptic", "pattern", "success").empty());

    level.run(1.1);
    EXPECT_NEAR(level.lastActive("levelcomplete", true) - t0, 2.8, kStep + 1e-4);
    EXPECT_EQ(level.ui().levelno->text(), "Level 1");
    EXPECT_EQ(level.times("sound", "clip", "lc").size(), 1u) << "playerdance ran";
    EXPECT_EQ(level.prefs().getInt("SFUNLOCKED", -1), 0);
}

TEST(SpecialFood, TheThirdStepUnlocksWithAShowAndCompletesTheLevelOnceAt5Point1) {
    Level level;
    level.prefs().setInt("SF", 2);
    level.load();
    level.run(1);
    const double t0 = level.now();
    const engine::Vec3 held = level.mm().SF->position();
    specialfood::inst->openglass();
    // From here the checks follow one time line after openglass(): 1.85 s has the glass full and
    // the food unlocked, 2.35 s has the item out of the display, 4.35 s has it back, and 5.85 s
    // lies past the level-complete screen.
    level.run(1.85);
    EXPECT_EQ(percent(), "100%");
    EXPECT_EQ(level.prefs().getInt("SFUNLOCKED", -1), 1);
    EXPECT_EQ(level.times("sound", "clip", "unlockfood").size(), 1u);
    const auto success = level.times("haptic", "pattern", "success");
    ASSERT_EQ(success.size(), 1u);
    EXPECT_NEAR(success[0] - t0, 1.8, kStep + 1e-4);
    level.run(0.5);
    EXPECT_NEAR(level.mm().SF->position().z, held.z - 0.7f, 1e-3) << "out of the display at 2.3 s";
    level.run(2.0);
    EXPECT_NEAR(level.mm().SF->position().z, held.z, 1e-3) << "back by 4.1 s";
    EXPECT_NEAR(engine::Quat::angle(level.mm().SF->rotation(), engine::Quat::identity()), 0, 0.1)
        << "a whole turn ends where it began";
    level.run(1.5);
    EXPECT_NEAR(level.lastActive("levelcomplete", true) - t0, 5.1, kStep + 1e-4);
    // LEVEL starts unset, so a second level-complete call would leave 2 here.
    EXPECT_EQ(level.prefs().getInt("LEVEL", -1), 1) << "one level-complete call";
    EXPECT_EQ(level.times("sound", "clip", "lc").size(), 1u) << "one dance";
}

TEST(SpecialFood, TheUnlockShowTurnsTheItemAFullTurn) {
    Level level;
    level.prefs().setInt("SF", 2);
    level.load();
    specialfood::inst->openglass();
    // Sampled midway because a whole turn ends at the starting rotation, where it looks the same
    // as no turn at all.
    level.run(2.35 + 0.4);  // halfway through the 0.8 s turn
    EXPECT_GT(engine::Quat::angle(level.mm().SF->rotation(), engine::Quat::identity()), 90);
}

TEST(SpecialFood, NoStepOnceTheFoodIsUnlocked) {
    Level level;
    level.load();
    // Written after load(), since creating the display with 3 stored steps sets them back to 0.
    level.prefs().setInt("SF", 3);
    specialfood::inst->openglass();
    level.run(6);
    EXPECT_EQ(level.prefs().getInt("SF", -1), 3);
    EXPECT_FALSE(level.ui().levelcomplete->activeSelf());
    EXPECT_FALSE(level.gm().vibrate);
}

TEST(SpecialFood, ThreeGrantedLevelsUnlockAndTheNextLevelShowsTheNextFood) {
    Level level;
    level.load();
    EXPECT_EQ(level.mm().SF->child(0)->name(), "special_0");
    const char* shown[] = {"33%", "66%", "100%"};
    for (const char* text : shown) {
        playStep(level);
        EXPECT_EQ(percent(), text);
    }
    EXPECT_EQ(level.prefs().getInt("SF", -1), 3);
    EXPECT_EQ(level.prefs().getInt("SFUNLOCKED", -1), 1);
    EXPECT_EQ(level.prefs().getInt("LEVEL", -1), 3);

    // The next food shows with this load: the third step left SF at 3, and creation turns it back
    // to 0 and picks the item for one unlocked food.
    level.world().loadScene(leveltest::kGameScene);
    level.frame();
    level.frame();
    EXPECT_EQ(level.prefs().getInt("SF", -1), 0);
    EXPECT_EQ(percent(), "0%");
    EXPECT_EQ(level.mm().SF->child(0)->name(), "special_1");
}

TEST(SpecialFood, UnlockCountWrapsAfterTheCashPrizeCycles) {
    leveltest::LevelOptions options;
    options.specialFoods = 4;
    Level level(1, options);
    level.load();
    std::vector<int> counts;
    for (int i = 0; i < 7; ++i) {
        // Two stored steps make each round's single step the third, the one that unlocks.
        level.prefs().setInt("SF", 2);
        playStep(level);
        counts.push_back(level.prefs().getInt("SFUNLOCKED", -1));
    }
    // With four foods the count goes on through 5 and 6, then the seventh unlock stores 0 where 7
    // would come.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 6, 0}));
}

TEST(SpecialFood, StoredStepsAreTurnedBackToZeroAtCreationWhenTheFoodWasUnlocked) {
    Level level;
    level.prefs().setInt("SF", 3);
    level.prefs().setInt("SFUNLOCKED", 2);
    level.load();
    EXPECT_EQ(level.prefs().getInt("SF", -1), 0);
    // Turning back the steps must not count as another unlock.
    EXPECT_EQ(level.prefs().getInt("SFUNLOCKED", -1), 2);
    EXPECT_EQ(level.mm().SF->child(0)->name(), "special_2");
}
