// `weighin sim --levels 5 --autopilot` in-process: the trace shows every level's screens in the
// order the player meets them, one missed level with its declined offer among them.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/sim_command.h"
#include "temp_folder.h"
#include "trace_file.h"

namespace scenario {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kScreens{"loadingpanel", "weightgoal",    "startpanel", "Hud",     "cheerup",
                                        "spclitem",     "levelcomplete", "levelfail",  "rawimage"};

// One level's screens as "name+" / "name-" / "tap:button", from its scene load to the next.
using Sequence = std::vector<std::string>;

std::vector<Sequence> levelsOf(const fs::path& trace) {
    std::vector<Sequence> levels;
    for (const auto& l : testsupport::traceFileLines(trace)) {
        if (l["ev"] == "scene" && l["index"] == 2) levels.emplace_back();
        if (levels.empty()) continue;
        if (l["ev"] == "active" && std::find(kScreens.begin(), kScreens.end(), l["obj"]) != kScreens.end())
            levels.back().push_back(l["obj"].get<std::string>() + (l["on"].get<bool>() ? "+" : "-"));
        if (l["ev"] == "tap") levels.back().push_back("tap:" + l["button"].get<std::string>());
    }
    return levels;
}

/// A sim run of `levels` levels with the autopilot and `scenarioText`, in `dir`: returns what it
/// printed; the trace is `dir/trace.jsonl`.
std::string simulate(const fs::path& dir, const char* scenarioText, int levels) {
    fs::create_directories(dir);
    const fs::path scenario = dir / "scenario.json";
    std::ofstream(scenario) << scenarioText;
    app::SimOptions o;
    o.levels = levels;
    o.autopilot = true;
    o.fresh = true;
    o.scenario = scenario.string();
    o.trace = (dir / "trace.jsonl").string();
    testing::internal::CaptureStdout();
    const int status = app::runSim(o);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    return out;
}

TEST(ScreensOrder, FiveLevelsThroughTheSimShowEveryScreenInOrder) {
    const testsupport::TempFolder folder("weighin-screens");
    const fs::path& dir = folder.path();
    const fs::path trace = dir / "trace.jsonl";
    const std::string out = simulate(dir, R"({"autopilot": {"missLevels": [3], "offer": "decline"}})", 5);
    EXPECT_NE(out.find("level 0: required 60 kg, scale 60 kg, PERFECT BODY, special food 1/3"), std::string::npos)
        << out;
    EXPECT_NE(out.find("level 3: "), std::string::npos);
    EXPECT_NE(out.find("MISSED, special food declined"), std::string::npos) << out;

    const Sequence intro{"weightgoal+", "loadingpanel-", "weightgoal-", "startpanel+", "tap:starttoplay",
                         "startpanel-", "Hud+",          "Hud-",        "cheerup+",    "cheerup-"};
    const Sequence finish{"levelcomplete+", "rawimage+", "tap:NEXT", "loadingpanel+"};
    const auto levels = levelsOf(trace);
    // Five levels; the sim stops as the last NEXT starts loading the sixth.
    ASSERT_EQ(levels.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        Sequence expected = intro;
        if (i == 3) expected.insert(expected.end(), {"spclitem+", "tap:nothanks", "spclitem-"});
        expected.insert(expected.end(), finish.begin(), finish.end());
        EXPECT_EQ(levels[i], expected) << "level " << i;
    }
}

TEST(ScreensOrder, AnOfferAcceptedOnTheThirdStepCompletesTheLevelOnceAfterTheUnlock) {
    // The rewarded ad plays to its end; the glass then fills and unlocks while the offer panel is
    // still up, and the autopilot must not answer it a second time.
    const testsupport::TempFolder folder("weighin-offer");
    const fs::path& dir = folder.path();
    const fs::path trace = dir / "trace.jsonl";
    const std::string out = simulate(dir, R"({"prefs": {"SF": 2}, "autopilot": {"aim": "miss", "offer": "accept"}})", 1);
    EXPECT_NE(out.find("MISSED, special food 3/3 unlocked after the ad"), std::string::npos) << out;

    int levelWrites = 0, declines = 0;
    for (const auto& l : testsupport::traceFileLines(trace)) {
        if (l["ev"] == "prefs" && l["key"] == "LEVEL" && l["value"] != 0) ++levelWrites;
        if (l["ev"] == "tap" && l["button"] == "nothanks") ++declines;
    }
    EXPECT_EQ(levelWrites, 1);
    EXPECT_EQ(declines, 0);
}

}  // namespace
}  // namespace scenario
