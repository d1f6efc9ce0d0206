// Mainmanager: the level layout for each range of levels and the counter of levels 40 to 79,
// the required weight, the track texture, the special-food display and the sound switch.
#include <set>

#include "level_scene.h"

using leveltest::kStep;
using leveltest::Level;

namespace {

// Equality is defaulted, so z is compared exactly; that holds because the templates sit at plain
// values such as 0 and 66.
struct Placed {
    std::string name;
    float z;
    friend bool operator==(const Placed&, const Placed&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Placed& p) { return os << p.name << "@" << p.z; }
};

// Keeps root objects alone, so children of a template are left out even if their names share the
// prefix. The order is that of allObjects(), and the callers compare whole vectors, so the first
// template has to come out before the second.
std::vector<Placed> templatesPlaced(Level& level) {
    std::vector<Placed> out;
    for (engine::Object* o : level.world().allObjects())
        if (o->parent() == nullptr && o->name().starts_with("level_")) out.push_back({o->name(), o->position().z});
    return out;
}

// Dereferences the lookup directly, so it suits scenes that have a stage; the test with
// options.stage = false does not call it.
float finishZ(Level& level) { return level.world().find("stage")->position().z; }

}  // namespace

struct LayoutCase {
    int level;
    int counterBefore;  // -1: absent
    std::vector<Placed> expected;
    float finish;
    int counterAfter;  // -1: absent
};

class MainmanagerLayout : public ::testing::TestWithParam<LayoutCase> {};

// The preferences are written before load(), because the layout is checked straight after it. With
// a negative counterBefore the key stays unset, which exercises the first visit to the range as
// opposed to a stored 0.
TEST_P(MainmanagerLayout, TemplatesFinishAndCounterFollowTheStoredLevel) {
    const LayoutCase c = GetParam();
    Level level;
    level.prefs().setInt("LEVEL", c.level);
    if (c.counterBefore >= 0) level.prefs().setInt("LEVELSCOMPLETED", c.counterBefore);
    level.load();
    EXPECT_EQ(templatesPlaced(level), c.expected);
    EXPECT_FLOAT_EQ(finishZ(level), c.finish);
    EXPECT_FLOAT_EQ(level.world().find("stage")->position().y, -0.25f);
    if (c.counterAfter < 0)
        EXPECT_FALSE(level.prefs().hasKey("LEVELSCOMPLETED"));
    else
        EXPECT_EQ(level.prefs().getInt("LEVELSCOMPLETED", -99), c.counterAfter);
    EXPECT_FALSE(level.loggedError("Mainmanager"));
}

// Below 40 the template has the level's own number. From 40 to 79 the first is level - 40 and the
// second 39 - counter % 40, using the counter after this load: an absent key becomes 0 and gives
// 39, while 4 becomes 5 and gives 34. The second template sits at 66, which moves the finish from
// 148.18 to 214.18.
INSTANTIATE_TEST_SUITE_P(
    Levels, MainmanagerLayout,
    ::testing::Values(LayoutCase{0, -1, {{"level_0", 0}}, 148.18f, -1}, LayoutCase{1, -1, {{"level_1", 0}}, 148.18f, -1},
                      LayoutCase{39, -1, {{"level_39", 0}}, 148.18f, -1},
                      LayoutCase{40, -1, {{"level_0", 0}, {"level_39", 66}}, 214.18f, 0},
                      LayoutCase{40, 0, {{"level_0", 0}, {"level_38", 66}}, 214.18f, 1},  // its retry
                      LayoutCase{45, 4, {{"level_5", 0}, {"level_34", 66}}, 214.18f, 5},
                      LayoutCase{79, 10, {{"level_39", 0}, {"level_28", 66}}, 214.18f, 11},
                      // The 41st load in the range starts the second template over at 39.
                      LayoutCase{40, 39, {{"level_0", 0}, {"level_39", 66}}, 214.18f, 40},
                      LayoutCase{52, 40, {{"level_12", 0}, {"level_38", 66}}, 214.18f, 41},
                      LayoutCase{60, 119, {{"level_20", 0}, {"level_39", 66}}, 214.18f, 120}));

TEST(Mainmanager, RetryingLevel40MovesTheSecondTemplateDown) {
    Level level;
    level.prefs().setInt("LEVEL", 40);
    level.load();
    EXPECT_EQ(templatesPlaced(level), (std::vector<Placed>{{"level_0", 0}, {"level_39", 66}}));
    level.run(0.5);
    // The retry loads the scene again with LEVEL still 40, so the counter goes from 0 to 1 and the
    // second template from 39 to 38. Two frames pass before the new layout is read.
    level.ui().retry();
    level.frame();
    level.frame();
    EXPECT_EQ(templatesPlaced(level), (std::vector<Placed>{{"level_0", 0}, {"level_38", 66}}));
    EXPECT_EQ(level.prefs().getInt("LEVELSCOMPLETED", -1), 1);
}

TEST(Mainmanager, Level80AndAbovePlaceTwoRandomTemplatesWithTheLongFinish) {
    std::set<std::string> seen;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        Level level(seed);
        level.prefs().setInt("LEVEL", 80 + static_cast<int>(seed));
        level.load();
        const auto placed = templatesPlaced(level);
        ASSERT_EQ(placed.size(), 2u);
        EXPECT_EQ(placed[0].z, 0);
        EXPECT_EQ(placed[1].z, 66);
        for (const auto& p : placed) seen.insert(p.name);
        EXPECT_FLOAT_EQ(finishZ(level), 214.18f);
        EXPECT_FALSE(level.prefs().hasKey("LEVELSCOMPLETED"));
    }
    // Twelve rounds place 24 templates; at least seven different names must occur, which a
    // constant pair could not give.
    EXPECT_GT(seen.size(), 6u);
}

TEST(Mainmanager, RequiredWeightIsFixedForTheFirstThreeLevelsThenRandom) {
    for (auto [lvl, kg] : {std::pair{0, 60}, {1, 50}, {2, 60}}) {
        Level level;
        level.prefs().setInt("LEVEL", lvl);
        level.load();
        EXPECT_EQ(level.mm().weightrequired, kg);
        EXPECT_EQ(level.ui().weighttxt->text(), std::to_string(kg) + "kg");
    }
    std::set<int> seen;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        Level level(seed);
        level.prefs().setInt("LEVEL", 3);
        level.load();
        const int kg = level.mm().weightrequired;
        EXPECT_TRUE(kg >= 20 && kg <= 100 && kg % 10 == 0) << kg;
        seen.insert(kg);
    }
    // Of the nine values allowed, both ends have to turn up within 40 seeds, so a draw that leaves
    // out its upper bound fails here.
    EXPECT_TRUE(seen.contains(20) && seen.contains(100));
}

TEST(Mainmanager, TrackTextureFollowsTheLevelOneSecondAfterStart) {
    // The expected index is level % 40 / 10: 25 gives 2, while 55 leaves 15 and gives 1.
    for (auto [lvl, k] : {std::pair{0, 0}, {9, 0}, {10, 1}, {25, 2}, {39, 3}, {40, 0}, {55, 1}, {69, 2}, {79, 3}}) {
        Level level;
        level.prefs().setInt("LEVEL", lvl);
        level.load();
        // 0.95 s and then 0.1 s more bracket the change at 1 s from both sides.
        level.run(0.95);
        EXPECT_EQ(level.mm().pathmat->mainTexture(), nullptr) << "not before 1 s";
        level.run(0.1);
        EXPECT_EQ(level.mm().pathmat->mainTexture(), level.mm().textures[static_cast<std::size_t>(k)]) << lvl;
    }
    std::set<std::string> seen;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        Level level(seed);
        // Level 120 lies beyond the fixed ranges, so the texture varies with the seed, and four
        // different ones must occur within 20 rounds.
        level.prefs().setInt("LEVEL", 120);
        level.load();
        level.run(1.05);
        ASSERT_NE(level.mm().pathmat->mainTexture(), nullptr);
        seen.insert(level.mm().pathmat->mainTexture()->name());
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST(Mainmanager, DisplayHoldsTheNextSpecialFoodOrTheCashPrize) {
    struct Case {
        int unlocked;
        const char* item;
        float scale;
        engine::Vec3 shift;
    };
    // The count of unlocked foods picks the item: 0 and 2 show the food with that index, 3 and 5
    // both show the cash.
    for (const Case& c : {Case{0, "special_0", 0.6f, {}}, Case{2, "special_2", 0.6f, {}},
                          Case{3, "cash", 1.3f, {-0.1f, -0.3f, 0}}, Case{5, "cash", 1.3f, {-0.1f, -0.3f, 0}}}) {
        Level level;
        level.prefs().setInt("SFUNLOCKED", c.unlocked);
        level.load();
        const engine::Vec3 p = specialfood::inst->object().position();
        engine::Object* holder = level.mm().SF.get();
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->name(), "specialfood");
        ASSERT_EQ(holder->childCount(), 1u);
        engine::Object* item = holder->child(0);
        EXPECT_EQ(item->name(), c.item);
        EXPECT_NEAR(holder->position().z, p.z + 0.15f, 1e-4);
        EXPECT_FLOAT_EQ(holder->localScale().x, c.scale);
        // The shift is local to the scaled holder, so it is multiplied by the holder's scale: for
        // cash, -0.1 * 1.3 = -0.13 in x and -0.3 * 1.3 = -0.39 in y.
        const engine::Vec3 expected = p + engine::Vec3{0, 0, 0.15f} + c.shift * c.scale;
        EXPECT_NEAR(item->position().x, expected.x, 1e-4) << c.item;
        EXPECT_NEAR(item->position().y, expected.y, 1e-4) << c.item;
        EXPECT_NEAR(item->position().z, expected.z, 1e-4) << c.item;
    }
}

TEST(Mainmanager, SoundOffPlaysNothingAndMutesBothSources) {
    Level level;
    // A stored 1 switches the sound off; the test with sound on leaves the key unset.
    level.prefs().setInt("SOUND", 1);
    level.load();
    EXPECT_FLOAT_EQ(level.mm().AS->volume(), 0);
    EXPECT_FLOAT_EQ(level.mm().musicaudiosource->volume(), 0);
    level.ui().starttoplay();
    level.mm().playbutton();
    level.mm().playweightmachinesound();
    level.mm().playlcsound();
    level.mm().playlfsound();
    level.mm().stopbgmusic();
    level.run(1);
    EXPECT_TRUE(level.times("sound").empty());
}

TEST(Mainmanager, SoundOnPlaysOneOfTheTwoTunesAndFadesThemOut) {
    std::set<std::string> tunes;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        Level level(seed);
        level.load();
        level.mm().playbgmusic();
        const auto sounds = level.world().trace().linesOf("sound");
        ASSERT_EQ(sounds.size(), 1u);
        tunes.insert(sounds[0]["clip"].get<std::string>());
        EXPECT_EQ(sounds[0]["obj"], "musicaudiosource");
        EXPECT_FLOAT_EQ(level.mm().musicaudiosource->volume(), 1);
        // Starting the weighing sound fades the music out: still audible after 0.1 s, at zero by
        // 0.25 s.
        level.mm().playweightmachinesound();
        level.run(0.1);
        EXPECT_GT(level.mm().musicaudiosource->volume(), 0.05f);
        level.run(0.15);
        EXPECT_FLOAT_EQ(level.mm().musicaudiosource->volume(), 0);
        EXPECT_EQ(level.times("sound", "clip", "weightcheck").size(), 1u);
    }
    EXPECT_EQ(tunes, (std::set<std::string>{"bg", "bg2"}));
}

TEST(Mainmanager, MissingContentIsLoggedAndTheSceneStillRuns) {
    leveltest::LevelOptions options;
    options.templates = 10;
    options.textures = 0;
    options.stage = false;
    Level level(1, options);
    // Ten templates end at level_9, so level 20 asks for one that does not exist.
    level.prefs().setInt("LEVEL", 20);
    level.load();
    // Running for 2 s passes the 1 s mark at which the track texture is set, so its error can be
    // logged too.
    level.run(2);
    EXPECT_TRUE(level.loggedError("no level template 20"));
    EXPECT_TRUE(level.loggedError("no finish stage"));
    EXPECT_TRUE(level.loggedError("no track texture"));
    EXPECT_TRUE(level.loggedError("no special-food display"));
}
