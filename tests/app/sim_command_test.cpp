// The sim command end to end: a trace file whose every line carries t, f and ev, the game by
// default and the demonstration scene on request, settings errors that name the key, and a
// scenario error that stops the run.
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <set>
#include <vector>


#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/sim_command.h"
#include "content/builtin_texts.h"
#include "temp_folder.h"
#include "trace_file.h"

namespace fs = std::filesystem;

namespace {
// A file in this test program's own temporary folder, removed with it when the program ends.
fs::path tempFile(const std::string& name) {
    static const testsupport::TempFolder folder("weighin-app");
    return folder.path() / name;
}
}  // namespace

TEST(SimCommand, WritesATraceWhoseLinesCarryClockFrameAndKind) {
    app::SimOptions o;
    o.demo = true;
    o.seconds = 3;
    o.fresh = true;
    o.trace = tempFile("trace.jsonl").string();
    ASSERT_EQ(app::runSim(o), 0);
    int lines = 0;
    bool sawScene = false;
    std::set<std::string> kinds;
    for (const auto& j : testsupport::traceFileLines<nlohmann::ordered_json>(*o.trace)) {
        ASSERT_GE(j.size(), 3u) << j.dump();
        auto it = j.begin();
        EXPECT_EQ((it++).key(), "t") << j.dump();
        EXPECT_EQ((it++).key(), "f") << j.dump();
        EXPECT_EQ(it.key(), "ev") << j.dump();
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
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // runSim opens it.
    std::ofstream(settings) << R"({"app.packageid": "x"})";
    app::SimOptions o;
    o.seconds = 0.1;
    o.fresh = true;
    o.settings = settings.string();
    testing::internal::CaptureStderr();
    EXPECT_NE(app::runSim(o), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("app.packageid"), std::string::npos);

    auto scenario = tempFile("scenario.json");
    // The time is a word where a number belongs; the message must point at the entry by its index,
    // taps[0].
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

namespace {
// The error log lines of a trace file.
std::vector<std::string> tracedErrors(const fs::path& trace) {
    std::vector<std::string> out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        if (j["ev"] == "log" && j["level"] == "error") out.push_back(j["msg"]);
    }
    return out;
}
}  // namespace

// A plain `weighin sim` plays the game, so a scripted tap on a game button lands; the
// demonstration scene is asked for with `demo`, and a tap on a button it lacks names the scene.
TEST(SimCommand, PlaysTheGameByDefaultAndTheDemoSceneOnlyWhenAsked) {
    auto scenario = tempFile("settings-tap.json");
    // No app-open ad at the start: it would hold the game while the player's clock runs on.
    std::ofstream(scenario) << R"({"taps": [{"at": 8, "button": "sharefriends"}], "ads": {"appOpen": {"fill": 0}}})";
    app::SimOptions o;
    o.seconds = 9;
    o.fresh = true;
    o.scenario = scenario.string();
    o.trace = tempFile("default.jsonl").string();
    testing::internal::CaptureStdout();
    ASSERT_EQ(app::runSim(o), 0);
    testing::internal::GetCapturedStdout();
    bool gameScene = false, tapped = false;
    std::ifstream in(*o.trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        gameScene = gameScene || (j["ev"] == "scene" && j["index"] == 2);
        tapped = tapped || (j["ev"] == "tap" && j.value("button", "") == "sharefriends");
    }
    EXPECT_TRUE(gameScene);
    EXPECT_TRUE(tapped);
    for (const std::string& e : tracedErrors(*o.trace)) EXPECT_EQ(e.find("no active button"), std::string::npos) << e;

    app::SimOptions demo = o;
    demo.demo = true;
    testing::internal::CaptureStdout();
    ASSERT_EQ(app::runSim(demo), 0);
    testing::internal::GetCapturedStdout();
    const auto errors = tracedErrors(*o.trace);
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "UI: tap on \"sharefriends\": no active button has that name in the scene \"demo\""),
              errors.end());

    // The demonstration scene has no levels and no autopilot to give them to.
    for (const std::optional<int> levels : {std::optional<int>(1), std::optional<int>()}) {
        app::SimOptions both = demo;
        both.levels = levels;
        both.autopilot = true;
        testing::internal::CaptureStderr();
        EXPECT_EQ(app::runSim(both), 2);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("--demo"), std::string::npos) << levels.has_value();
    }
    fs::remove(scenario);
    fs::remove(*o.trace);
}

namespace {
// The texts a trace file shows the player, in order.
std::vector<std::string> tracedTexts(const fs::path& trace) {
    std::vector<std::string> out;
    for (const auto& j : testsupport::traceFileLines(trace))
        if (j["ev"] == "text") out.push_back(j["text"]);
    return out;
}
bool has(const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}
}  // namespace

TEST(SimCommand, ALevelWithSpanishSetInTheSettingsTracesTheSpanishTexts) {
    auto settings = tempFile("spanish.json");
    std::ofstream(settings) << R"({"lang.language": "es"})";
    app::SimOptions o;
    // Bounded by a level instead of by seconds, as the texts expected below include those for a
    // passed level and for moving on.
    o.levels = 1;
    o.autopilot = true;
    o.fresh = true;
    o.settings = settings.string();
    o.trace = tempFile("spanish.jsonl").string();
    testing::internal::CaptureStdout();
    ASSERT_EQ(app::runSim(o), 0);
    testing::internal::GetCapturedStdout();
    const auto texts = tracedTexts(*o.trace);
    for (const char* t : {"PESO OBJETIVO", "TOCA PARA JUGAR", "PESO", "META", "PLATO ESPECIAL", "MENÚ", "SONIDO",
                          "¡NIVEL SUPERADO!", "Nivel 1", "SIGUIENTE"})
        EXPECT_TRUE(has(texts, t)) << t;
    // The English texts must be absent too, which catches a label drawn in the wrong language
    // beside the right one.
    EXPECT_FALSE(has(texts, "TAP TO PLAY"));
    EXPECT_FALSE(has(texts, "Level 1"));
    std::ifstream in(*o.trace);
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    // Searched in the raw text, so the order of the members after ev counts as well as their
    // values.
    EXPECT_NE(all.find(R"("ev":"language","index":1,"code":"es")"), std::string::npos);
    fs::remove(settings);
    fs::remove(*o.trace);
}

TEST(SimCommand, TheScenarioCanSetTheLanguageAndAnUnknownOneStopsTheStart) {
    auto scenario = tempFile("german.json");
    std::ofstream(scenario) << R"({"language": "de"})";
    app::SimOptions o;
    o.seconds = 12;  // the app-open ad at the start holds the game for 5.5 of them
    o.autopilot = true;
    o.fresh = true;
    o.scenario = scenario.string();
    o.trace = tempFile("german.jsonl").string();
    testing::internal::CaptureStdout();
    ASSERT_EQ(app::runSim(o), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(has(tracedTexts(*o.trace), "ZIELGEWICHT"));

    std::ofstream(scenario) << R"({"language": "tlh"})";
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(app::runSim(o), 2);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("lang.language"), std::string::npos) << err;
    EXPECT_NE(err.find("tlh"), std::string::npos) << err;
    fs::remove(scenario);
    fs::remove(*o.trace);
}

TEST(SimCommand, ATextsFileFromTheSettingsIsCheckedAtStart) {
    // The shipped table without one Spanish text: the start goes on and says so once.
    nlohmann::json table = nlohmann::json::parse(content::builtInTexts());
    table["languages"][1]["texts"].erase("goal.title");
    auto texts = tempFile("texts.json");
    std::ofstream(texts) << table.dump();
    auto settings = tempFile("texts-settings.json");
    std::ofstream(settings) << nlohmann::json{{"lang.language", "es"}, {"lang.textsFile", texts.string()}}.dump();
    app::SimOptions o;
    o.seconds = 12;  // the app-open ad at the start holds the game for 5.5 of them
    o.autopilot = true;
    o.fresh = true;
    o.settings = settings.string();
    o.trace = tempFile("texts.jsonl").string();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_EQ(app::runSim(o), 0);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    int mentions = 0;
    for (const auto& j : testsupport::traceFileLines(*o.trace)) {
        if (j["ev"] == "log" && j["level"] == "error")
            mentions += j["msg"].get<std::string>().find("languages[1].texts.goal.title: missing in \"es\"") != std::string::npos;
    }
    EXPECT_EQ(mentions, 1);
    const auto shown = tracedTexts(*o.trace);
    EXPECT_TRUE(has(shown, "MENÚ"));
    EXPECT_FALSE(has(shown, "PESO OBJETIVO"));

    // A file that cannot be read or holds no table stops the start, naming the setting.
    for (const std::string& content : {std::string("{broken"), std::string(R"({"languages": []})")}) {
        std::ofstream(texts) << content;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(app::runSim(o), 2) << content;
        testing::internal::GetCapturedStdout();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("lang.textsFile"), std::string::npos) << content;
    }
    fs::remove(texts);
    fs::remove(settings);
    fs::remove(*o.trace);
}
