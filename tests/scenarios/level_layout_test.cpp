// Levels as the real game lays them out from the stored level number: which templates stand
// where, the finish stage, the required weight and the track texture; and how long a run takes.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_run.h"

namespace scenario {
namespace {

struct Placed {
    std::string name;
    float z;
};

// The level templates placed in the scene (root objects named level<index>), by z.
std::vector<Placed> placedTemplates(engine::World& w) {
    // The whole name must match, so a root object called "levelcomplete" or "level3x" is not taken
    // for a template.
    static const std::regex levelName("level[0-9]+");
    std::vector<Placed> out;
    for (engine::Object* o : w.allObjects())
        if (!o->parent() && std::regex_match(o->name(), levelName)) out.push_back({o->name(), o->position().z});
    // Sorted by z because the tests compare by index: entry 0 is the template the runner meets
    // first.
    std::sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) { return a.z < b.z; });
    return out;
}

// A missing stage gives -1 on every axis, which matches no expected height or z, so the caller's
// checks fail instead of a null being read.
engine::Vec3 stagePosition(engine::World& w) {
    engine::Object* stage = w.find("finishstage");
    return stage ? stage->position() : engine::Vec3{-1, -1, -1};
}

// Index of the first entry in `textures` that the path material now shows, or -1 when it shows
// none of them. Mainmanager must exist, so call this after loadLevel.
int textureIndex() {
    Mainmanager* m = Mainmanager::inst.get();
    for (std::size_t k = 0; k < m->textures.size(); ++k)
        if (m->pathmat->mainTexture() == m->textures[k]) return static_cast<int>(k);
    return -1;
}

// Loads the level stored as `level` and waits past the texture's delayed choice.
void loadLevel(GameRun& run) {
    ASSERT_TRUE(run.runUntil([] { return Mainmanager::inst.get() != nullptr; }, 2));
    run.runFor(1.2);
}

// The cases below fill these fields by position, so a field added or moved here changes the
// meaning of every row.
struct LayoutCase {
    int level;
    int levelsCompleted;  // stored "LEVELSCOMPLETED" before the load; -1 for absent
    std::vector<std::string> templates;
    float finishZ;
    int required;  // 0: any multiple of 10 from 20 to 100
    int texture;
    int counterAfter;  // "LEVELSCOMPLETED" after the load; -1 for absent
};

class Layouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, TheStoredLevelPicksTemplatesStageWeightAndTexture) {
    const LayoutCase c = GetParam();
    scenario::json prefs{{"LEVEL", c.level}};
    // With -1 the key is left out of the prefs altogether, which is a different start from a
    // stored 0.
    if (c.levelsCompleted >= 0) prefs["LEVELSCOMPLETED"] = c.levelsCompleted;
    GameRun run({.prefs = prefs});
    loadLevel(run);
    std::vector<std::string> names;
    std::vector<float> zs;
    for (const Placed& p : placedTemplates(run.world())) {
        names.push_back(p.name);
        zs.push_back(p.z);
    }
    EXPECT_EQ(names, c.templates);
    // A second template starts 66 further on, and the stage moves by the same amount: 148.18 + 66
    // = 214.18.
    const std::vector<float> expectedZ = c.templates.size() == 1 ? std::vector<float>{0} : std::vector<float>{0, 66};
    EXPECT_EQ(zs, expectedZ);
    const engine::Vec3 stage = stagePosition(run.world());
    EXPECT_FLOAT_EQ(stage.y, -0.25f);
    EXPECT_FLOAT_EQ(stage.z, c.finishZ);
    const int req = Mainmanager::inst->weightrequired;
    if (c.required) {
        EXPECT_EQ(req, c.required);
    } else {
        EXPECT_TRUE(req >= 20 && req <= 100 && req % 10 == 0) << req;
    }
    EXPECT_EQ(UIMANAGER::inst->weighttxt->text(), std::to_string(req) + "kg");
    EXPECT_EQ(textureIndex(), c.texture);
    // hasKey is asked first so that a counter never written reads as -1 and can be told from one
    // stored as 0.
    EXPECT_EQ(run.world().prefs().hasKey("LEVELSCOMPLETED") ? run.world().prefs().getInt("LEVELSCOMPLETED") : -1,
              c.counterAfter);
}

// Below level 40 one template stands alone and the counter stays absent. In the rows from 40 to 79
// the first template is level - 40 and the second counts down from 39 by the new counter, wrapping
// at 40: level 63 with 10 stored gives 23, counter 11 and 39 - 11 = 28; level 79 with 44 stored
// gives 39 - 45 = -6, so 34. The textures fit level / 10 modulo 4: 63 gives 6, so 2.
INSTANTIATE_TEST_SUITE_P(StoredLevels, Layouts,
                         testing::Values(LayoutCase{0, -1, {"level0"}, 148.18f, 60, 0, -1},
                                         LayoutCase{1, -1, {"level1"}, 148.18f, 50, 0, -1},
                                         LayoutCase{2, -1, {"level2"}, 148.18f, 60, 0, -1},
                                         LayoutCase{3, -1, {"level3"}, 148.18f, 0, 0, -1},
                                         LayoutCase{17, -1, {"level17"}, 148.18f, 0, 1, -1},
                                         LayoutCase{40, -1, {"level0", "level39"}, 214.18f, 0, 0, 0},
                                         LayoutCase{45, 4, {"level5", "level34"}, 214.18f, 0, 0, 5},
                                         LayoutCase{63, 10, {"level23", "level28"}, 214.18f, 0, 2, 11},
                                         LayoutCase{79, 44, {"level39", "level34"}, 214.18f, 0, 3, 45}),
                         [](const testing::TestParamInfo<LayoutCase>& i) {
                             // The level alone names the case, so each level may appear only once
                             // in the list: GoogleTest needs unique names.
                             return "Level" + std::to_string(i.param.level);
                         });

TEST(Layouts, Level80AndAboveDrawsTwoTemplatesAndATexture) {
    std::set<std::string> pairs;
    std::set<int> textures;
    // The seed also sets the level, so the six runs load levels 81 to 86.
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        GameRun run({.prefs = {{"LEVEL", 80 + static_cast<int>(seed)}}, .seed = seed});
        loadLevel(run);
        const auto placed = placedTemplates(run.world());
        ASSERT_EQ(placed.size(), 2u);
        EXPECT_FLOAT_EQ(placed[0].z, 0);
        EXPECT_FLOAT_EQ(placed[1].z, 66);
        EXPECT_FLOAT_EQ(stagePosition(run.world()).z, 214.18f);
        pairs.insert(placed[0].name + "+" + placed[1].name);
        textures.insert(textureIndex());
    }
    // Some runs may draw the same pair; the check fails only when all six do.
    EXPECT_GT(pairs.size(), 1u) << "the draw differs between runs";
    // Also rejects the -1 that textureIndex gives when no texture matches.
    for (int t : textures) EXPECT_TRUE(t >= 0 && t < 4);
}

TEST(Layouts, RetryingLevel40MovesTheSecondTemplateOneDown) {
    GameRun run({.prefs = {{"LEVEL", 40}}, .autopilot = {{"aim", "burst"}}});
    loadLevel(run);
    auto first = placedTemplates(run.world());
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].name, "level39");
    // The autopilot bursts the body and taps retry: the same level is loaded again.
    const auto scenes = run.world().trace().linesOf("scene").size();
    ASSERT_TRUE(run.playLevels(1));
    // Compares with the count taken before the burst, so it passes at once if the retry has
    // already loaded its scene.
    ASSERT_TRUE(run.runUntil([&] { return run.world().trace().linesOf("scene").size() > scenes; }, 3));
    run.step();
    auto second = placedTemplates(run.world());
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].name, "level0");
    // The retry raised the counter from 0 to 1, so the second template is 39 - 1 = 38, while the
    // stored level stays at 40.
    EXPECT_EQ(second[1].name, "level38");
    EXPECT_EQ(run.world().prefs().getInt("LEVELSCOMPLETED", -1), 1);
    EXPECT_EQ(run.world().prefs().getInt("LEVEL", -1), 40);
}

// A run from the tap on start to the finish trigger.
double runTime(GameRun& run) {
    // Both times are read from the trace without a check, so the run must already have reached the
    // finish.
    const double start = *run.firstAt("tap", {{"button", "starttoplay"}});
    // Searching from `start` skips any earlier moment when the HUD was switched off.
    const double finish = *run.shownAt("Hud", false, start);
    return finish - start;
}

TEST(Layouts, ARunTakesTwentyToThirtySecondsWithOneOrTwoTemplatesAndEndsOnTheGoal) {
    // Level 0 has one template and level 45 has two, yet both must fit the same time limits.
    for (int level : {0, 45}) {
        SCOPED_TRACE("level " + std::to_string(level));
        GameRun run({.prefs = {{"LEVEL", level}}});
        ASSERT_TRUE(run.playLevels(1));
        const double t = runTime(run);
        EXPECT_GE(t, 20.0);
        EXPECT_LE(t, 30.0);
        const app::LevelReport& r = run.pilot().reports().front();
        EXPECT_EQ(r.verdict, "PERFECT BODY");
        EXPECT_FLOAT_EQ(r.reading, static_cast<float>(r.required));
    }
}

}  // namespace
}  // namespace scenario
