// The whole application headless against a real studio-server: the splash, the settings fetch,
// the ads starting only after its announcement, a banner for every run, interstitial attempts at
// the end screens refused inside the delay and shown after it, the rewarded BreakIt after a missed
// weigh-in, and the same trace from the same seed and server with replies on the game clock.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/sim_command.h"
#include "studio_server_process.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct TracedRun {
    std::vector<json> lines;
    std::string bytes;  // the trace file as written

    std::vector<json> of(const std::string& ev) const {
        std::vector<json> out;
        for (const json& l : lines)
            if (l["ev"] == ev) out.push_back(l);
        return out;
    }
    std::vector<json> ads(const std::string& name) const {
        std::vector<json> out;
        for (const json& l : of("ads"))
            if (l.value("call", "") == name || l.value("event", "") == name) out.push_back(l);
        return out;
    }
    std::vector<json> shown(const std::string& obj) const {
        std::vector<json> out;
        for (const json& l : of("active"))
            if (l["obj"] == obj && l["on"] == true) out.push_back(l);
        return out;
    }
    double firstT(const std::vector<json>& v) const { return v.empty() ? -1 : v.front()["t"].get<double>(); }
};

class StudioFlow : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("weighin-flow-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    /// Plays `levels` levels with the scenario (and `settings` over the defaults) against the
    /// server; returns the trace.
    TracedRun play(const studio::StudioServerProcess& server, int levels, const json& scenario,
                   const json& settings = json::object()) {
        const fs::path scenarioFile = dir / "scenario.json";
        std::ofstream(scenarioFile) << scenario.dump();
        const fs::path settingsFile = dir / "settings.json";
        std::ofstream(settingsFile) << settings.dump();
        app::SimOptions o;
        o.settings = settingsFile.string();
        o.levels = levels;
        o.autopilot = true;
        o.fresh = true;
        o.studio = server.baseUrl();
        o.scenario = scenarioFile.string();
        o.trace = (dir / "trace.jsonl").string();
        EXPECT_EQ(app::runSim(o), 0);
        TracedRun run;
        std::ifstream in(*o.trace);
        for (std::string line; std::getline(in, line);) {
            run.lines.push_back(json::parse(line));
            run.bytes += line + "\n";
        }
        return run;
    }

    fs::path dir;
};

// The game's settings row with a minute between counted interstitials.
const char* kReplyWithLongDelay =
    R"([{"sno":1,"adsVisibility":1,"packageName":"com.orbel.weighinrun","bigAd":"","smallAd":"","featureAd":"",)"
    R"("exitAd":"","moregamesAd":"","disableAdsVersions":"","delayInAds":60,"adsNetworkPriority":0}])";

TEST_F(StudioFlow, AdsStartAfterTheSettingsAndEveryRunAndEndScreenAsksForAds) {
    studio::StudioServerProcess server(
        {.dataFolder = dir / "server", .seedDemo = true, .extraArguments = {"--fixed-reply", kReplyWithLongDelay}});
    TracedRun run = play(server, 5, json{{"seed", 3}});

    // The splash comes first, then the loader, then the game scene.
    auto scenes = run.of("scene");
    ASSERT_GE(scenes.size(), 3u);
    EXPECT_EQ(scenes[0]["index"], 0);
    EXPECT_EQ(scenes[1]["index"], 1);
    EXPECT_EQ(scenes[2]["index"], 2);

    // The SDK starts only once the settings fetch has been answered and announced.
    double answered = -1;
    for (const json& l : run.of("http"))
        if (l.value("outcome", "") == "ok" && answered < 0) answered = l["t"].get<double>();
    ASSERT_GE(answered, 0);
    ASSERT_FALSE(run.ads("Initialize").empty());
    EXPECT_GE(run.firstT(run.ads("Initialize")), answered);
    EXPECT_GE(run.firstT(run.ads("Initialize")), run.firstT(run.ads("SetRequestConfiguration")));

    // A banner is asked for at the start of every run: made once, shown again for each later run.
    EXPECT_EQ(run.ads("CreateBannerView").size(), 1u);
    EXPECT_GE(run.ads("ShowBanner").size() + 1, 5u);

    // Every level-complete screen makes an attempt; inside the minute only the first counts, and
    // the first attempt a minute or more after the last counted one shows the loaded ad.
    auto completes = run.shown("levelcomplete");
    auto shows = run.ads("ShowInterstitial");
    ASSERT_EQ(completes.size(), 5u);
    ASSERT_FALSE(shows.empty());
    EXPECT_LT(shows.size(), completes.size());
    for (std::size_t i = 1; i < shows.size(); ++i)
        EXPECT_GE(shows[i]["t"].get<double>() - shows[i - 1]["t"].get<double>(), 60.0 - 1e-3);
    auto showAt = [&shows](double t) {
        for (const json& s : shows)
            if (std::abs(s["t"].get<double>() - t) < 1e-3) return true;
        return false;
    };
    double lastCounted = -1;
    std::size_t expected = 0;
    for (const json& complete : completes) {
        const double t = complete["t"].get<double>();
        // An attempt right at the minute could go either way on the clock's rounding.
        ASSERT_GT(std::abs(t - (lastCounted + 60)), 0.05) << "attempt at " << t;
        const bool counts = lastCounted < 0 || t > lastCounted + 60;
        EXPECT_EQ(showAt(t), counts) << "attempt at " << t << ", last counted at " << lastCounted;
        if (counts) {
            lastCounted = t;
            ++expected;
        }
    }
    EXPECT_GE(expected, 2u) << "the run should outlast the delay";
    EXPECT_EQ(shows.size(), expected);
}

TEST_F(StudioFlow, AMissedWeighInWithTheOfferWatchedOpensTheGlassAfterTheReward) {
    studio::StudioServerProcess server({.dataFolder = dir / "server", .seedDemo = true});
    TracedRun run = play(server, 1,
                   json{{"seed", 5},
                        {"autopilot", {{"aim", "miss"}, {"offer", "accept"}, {"offerPatience", 30}}},
                        {"ads", {{"rewarded", {{"player", "watchToEnd"}, {"adSeconds", 5}}}}}});
    auto offers = run.shown("spclitem");
    ASSERT_EQ(offers.size(), 1u);
    auto shows = run.ads("ShowRewarded");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_GT(shows[0]["t"].get<double>(), offers[0]["t"].get<double>());
    auto rewards = run.ads("OnUserEarnedReward");
    ASSERT_EQ(rewards.size(), 1u);
    // The reward opens the glass: the special-food step advances and the level completes.
    bool stepStored = false;
    for (const json& l : run.of("prefs"))
        if (l["key"] == "SF" && l["t"].get<double>() >= rewards[0]["t"].get<double>()) stepStored = true;
    EXPECT_TRUE(stepStored);
    auto completes = run.shown("levelcomplete");
    ASSERT_EQ(completes.size(), 1u);
    EXPECT_GT(completes[0]["t"].get<double>(), rewards[0]["t"].get<double>());
    // The answered offer leaves the screen with the reward, so it cannot complete the level twice.
    bool offerHidden = false;
    for (const json& l : run.of("active"))
        if (l["obj"] == "spclitem" && l["on"] == false && l["t"].get<double>() <= rewards[0]["t"].get<double>() + 0.1)
            offerHidden = true;
    EXPECT_TRUE(offerHidden);
    int levelWrites = 0;
    for (const json& l : run.of("prefs")) levelWrites += l["key"] == "LEVEL" && l["value"] != 0;
    EXPECT_EQ(levelWrites, 1);
}

// Replies reach the game on the game clock: the same seed and server data give the same trace
// byte for byte, and the latency setting alone decides whether the settings arrive in time for
// the splash's app-open ad (the splash looks for it 3.5 s in).
TEST_F(StudioFlow, TheSameSeedAndServerGiveTheSameTraceWithRepliesOnTheGameClock) {
    studio::StudioServerProcess server({.dataFolder = dir / "server", .seedDemo = true});
    const struct {
        double latency;
        bool appOpenShown;
    } cases[] = {{0.1, true}, {5.0, false}};
    for (const auto& c : cases) {
        const json settings{{"sim.httpLatency", c.latency}};
        TracedRun first = play(server, 1, json{{"seed", 3}}, settings);
        TracedRun second = play(server, 1, json{{"seed", 3}}, settings);
        EXPECT_FALSE(first.bytes.empty());
        EXPECT_TRUE(first.bytes == second.bytes) << "latency " << c.latency << ": the traces differ";

        // The settings reply is handed over at the first frame `latency` after it was sent.
        std::vector<json> http = first.of("http");
        ASSERT_GE(http.size(), 2u) << c.latency;
        EXPECT_EQ(http[0]["outcome"], "sent");
        EXPECT_EQ(http[1]["outcome"], "ok");
        EXPECT_EQ(http[1]["url"], http[0]["url"]);
        const double sent = http[0]["t"].get<double>();
        const double handled = http[1]["t"].get<double>();
        EXPECT_GE(handled, sent + c.latency - 1e-3) << c.latency;
        EXPECT_LT(handled, sent + c.latency + 1.0 / 60 + 1e-3) << c.latency;
        EXPECT_EQ(!first.ads("ShowAppOpen").empty(), c.appOpenShown) << c.latency;
    }
}

}  // namespace
