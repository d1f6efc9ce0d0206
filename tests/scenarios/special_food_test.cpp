// The special food across levels in the real game: the glass display's percentage and item, the
// unlock, the cash prize once every special food is unlocked, the wrap back to the first, and the
// special placements on the track that become the most recent unlock.
#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "game/specialfood.h"
#include "game_run.h"

namespace scenario {
namespace {

const std::set<std::string> kSpecialFoods{"goldenapple", "rainbowdonut", "dragonfruit", "royalcupcake"};

// The name of the item in the display (the only child of Mainmanager.SF).
std::string displayItem() {
    Mainmanager* m = Mainmanager::inst.get();
    if (!m || !m->SF || m->SF->childCount() != 1) return "";
    return m->SF->child(0)->name();
}

std::string percent() { return specialfood::inst ? specialfood::inst->tt->text() : ""; }

// Names of the pickups on the track that stand where the level content put special placements:
// the cookies as placed (inside their template), or the special foods that replaced them (copies
// at the root of the scene; the display's item sits under its holder instead).
std::multiset<std::string> specialPlacements(engine::World& w) {
    std::multiset<std::string> out;
    for (engine::Object* o : w.allObjects()) {
        const bool asPlaced = o->name() == "cookie" && o->parent() && o->parent()->name().starts_with("level");
        const bool replaced = !o->parent() && kSpecialFoods.contains(o->name());
        if (asPlaced || replaced) out.insert(o->name());
    }
    return out;
}

// Waits until the next level's scene has started.
void nextLevel(GameRun& run, int levelsDone) {
    ASSERT_TRUE(run.playLevels(levelsDone));
    ASSERT_TRUE(run.runUntil([&] { return GameRun::screen(&UIMANAGER::weightgoal); }, 3));
    run.step();
}

TEST(SpecialFood, ThreeGoodLevelsFillTheGlassUnlockTheFoodAndBringTheNextOne) {
    GameRun run;
    run.step(20);
    EXPECT_EQ(percent(), "0%");
    EXPECT_EQ(displayItem(), "goldenapple");
    const auto asPlaced = specialPlacements(run.world());
    ASSERT_FALSE(asPlaced.empty());
    EXPECT_EQ(asPlaced.count("cookie"), asPlaced.size()) << "nothing unlocked yet: placements stay as placed";

    const char* shown[] = {"33%", "66%", "100%"};
    for (int level = 0; level < 3; ++level) {
        ASSERT_TRUE(run.runUntil([&] { return GameRun::screen(&UIMANAGER::levelcomplete); }, 60));
        EXPECT_EQ(percent(), shown[level]);
        EXPECT_EQ(run.world().prefs().getInt("SF"), level + 1);
        // The glass has risen a third of its height per step (from height 0 at 0%).
        EXPECT_NEAR(specialfood::inst->glass->position().y, 0.33f * static_cast<float>(level + 1), 0.01f);
        nextLevel(run, level + 1);
    }
    // The unlock: the next level shows the second special food at 0%, and the track's special
    // placements are now the first one.
    EXPECT_EQ(run.world().prefs().getInt("SFUNLOCKED"), 1);
    EXPECT_EQ(run.world().prefs().getInt("SF"), 0);
    EXPECT_EQ(percent(), "0%");
    EXPECT_EQ(displayItem(), "rainbowdonut");
    const auto replaced = specialPlacements(run.world());
    EXPECT_EQ(replaced.size(), asPlaced.size());
    EXPECT_EQ(replaced.count("goldenapple"), replaced.size());
}

struct CycleCase {
    int unlockedBefore;
    int unlockedAfter;
    std::string nextDisplay;  // "cash" or a special food
};

class SpecialFoodCycle : public testing::TestWithParam<CycleCase> {};

TEST_P(SpecialFoodCycle, TheUnlockCountRunsThroughTheFoodsAndThreeCashPrizesThenWraps) {
    const CycleCase c = GetParam();
    GameRun run({.prefs = {{"SF", 2}, {"SFUNLOCKED", c.unlockedBefore}}});
    nextLevel(run, 1);
    EXPECT_EQ(run.world().prefs().getInt("SFUNLOCKED", -1), c.unlockedAfter);
    EXPECT_EQ(displayItem(), c.nextDisplay);
    Mainmanager* m = Mainmanager::inst.get();
    const engine::Vec3 holder = m->SF->position();
    const engine::Vec3 display = specialfood::inst->object().position();
    EXPECT_NEAR(holder.z, display.z + 0.15f, 1e-4f);
    EXPECT_NEAR(m->SF->localScale().x, c.nextDisplay == "cash" ? 1.3f : 0.6f, 1e-5f);
    // Placements on the track: the most recent unlock, or any special food once all are unlocked.
    const auto placements = specialPlacements(run.world());
    ASSERT_FALSE(placements.empty());
    for (const std::string& name : placements) {
        if (c.unlockedAfter == 0)
            EXPECT_EQ(name, "cookie");
        else
            EXPECT_TRUE(kSpecialFoods.contains(name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Unlocks, SpecialFoodCycle,
                         testing::Values(CycleCase{3, 4, "cash"}, CycleCase{5, 6, "cash"},
                                         CycleCase{6, 0, "goldenapple"}),
                         [](const testing::TestParamInfo<CycleCase>& i) {
                             return "From" + std::to_string(i.param.unlockedBefore);
                         });

TEST(SpecialFood, WithTwoUnlockedEveryPlacementBecomesTheSecondFood) {
    GameRun run({.prefs = {{"SFUNLOCKED", 2}}});
    run.step(20);
    const auto placements = specialPlacements(run.world());
    ASSERT_FALSE(placements.empty());
    EXPECT_EQ(placements.count("rainbowdonut"), placements.size());
    EXPECT_EQ(displayItem(), "dragonfruit");
}

}  // namespace
}  // namespace scenario
