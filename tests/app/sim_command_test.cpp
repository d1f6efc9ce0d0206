// The sim command end to end: a trace file whose every line carries t, f and ev, settings errors
// that name the key, and a scenario error that stops the run.
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/sim_command.h"

namespace fs = std::filesystem;

namespace {
fs::path tempFile(const std::string& name) {
    return fs::temp_directory_path() / ("weighin-app-" + std::to_string(::getpid()) + "-" + name);
}
}  // namespace

TEST(SimCommand, WritesATraceWhoseLinesCarryClockFrameAndKind) {
    app::SimOptions o;
    o.seconds = 3;
    o.fresh = true;
    o.trace = tempFile("trace.jsonl").string();
    ASSERT_EQ(app::runSim(o), 0);
    std::ifstream in(*o.trace);
    std::string line;
    int lines = 0;
    bool sawScene = false;
    std::set<std::string> kinds;
    while (std::getline(in, line)) {
        auto j = nlohmann::ordered_json::parse(line);
        ASSERT_GE(j.size(), 3u) << line;
        auto it = j.begin();
        EXPECT_EQ((it++).key(), "t") << line;
        EXPECT_EQ((it++).key(), "f") << line;
        EXPECT_EQ(it.key(), "ev") << line;
        sawScene = sawScene || j["ev"] == "scene";
        kinds.insert(j["ev"].get<std::string>());
        ++lines;
    }
    EXPECT_GT(lines, 3);
    EXPECT_TRUE(sawScene);
    // The demo uses every scene facility: physics drives the rest through a trigger.
    for (const char* kind : {"active", "anim", "camera", "particles", "sound", "text", "log"})
        EXPECT_TRUE(kinds.contains(kind)) << kind;
    fs::remove(*o.trace);
}

TEST(SimCommand, BadSettingsOrScenarioStopTheStartWithAnError) {
    auto settings = tempFile("settings.json");
    std::ofstream(settings) << R"({"app.packageid": "x"})";
    app::SimOptions o;
    o.seconds = 0.1;
    o.fresh = true;
    o.settings = settings.string();
    testing::internal::CaptureStderr();
    EXPECT_NE(app::runSim(o), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("app.packageid"), std::string::npos);

    auto scenario = tempFile("scenario.json");
    std::ofstream(scenario) << R"({"taps": [{"at": "soon", "button": "x"}]})";
    app::SimOptions s;
    s.seconds = 0.1;
    s.fresh = true;
    s.scenario = scenario.string();
    testing::internal::CaptureStderr();
    EXPECT_NE(app::runSim(s), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("taps[0]"), std::string::npos);
    fs::remove(settings);
    fs::remove(scenario);
}
