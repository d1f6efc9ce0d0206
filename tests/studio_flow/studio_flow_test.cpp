// The whole application headless against a real studio-server: the splash, the settings fetch,
// the ads starting only after its announcement, a banner for every run, interstitial attempts at
// the end screens refused inside the delay and shown after it, the rewarded BreakIt after a missed
// weigh-in, and the same trace from the same seed and server with replies on the game clock.
#include <unistd.h>

#include <algorithm>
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

// The promotion layer in the whole application: the pictures the demo settings name arrive
// before the splash's big picture, which waits for the player's close; the exit screen on the
// back action shows the big picture over a run and hides the banner behind it only while it is
// up, and brings it back only when it was visible.
TEST_F(StudioFlow, TheSplashShowsTheBigPictureAndTheExitScreenHidesTheBannerOnlyWhileItIsUp) {
    studio::StudioServerProcess server({.dataFolder = dir / "server", .seedDemo = true});
    // A back action during the second run, where the game has shown the banner again: the second
    // back closes the big picture over the exit screen, the third the exit screen, under which
    // the game stands still. No full-screen ad holds the game before, so the player's clock and
    // the game's agree until the first back.
    const json noHolds = {{"appOpen", {{"fill", 0}}}, {"interstitial", {{"fill", 0}}}};
    TracedRun run =
        play(server, 2, json{{"seed", 3}, {"ads", noHolds}, {"back", {{{"at", 60}}, {{"at", 62}}, {{"at", 64}}}}});

    // Every picture is downloaded, from its folder, before the splash asks for the big one.
    std::vector<std::string> pictures;
    double lastPicture = -1;
    for (const json& l : run.of("http"))
        if (l["method"] == "GET" && l["outcome"] == "ok") {
            pictures.push_back(l["url"]);
            lastPicture = l["t"].get<double>();
        }
    ASSERT_EQ(pictures.size(), 7u);
    for (const char* folder : {"/bigadlandscape/", "/bigadportrait/", "/icons/", "/moregames/"})
        EXPECT_TRUE(std::any_of(pictures.begin(), pictures.end(),
                                [folder](const std::string& u) { return u.find(folder) != std::string::npos; }))
            << folder;

    // The big picture 3 s after the start, in portrait; the loader only after the close.
    auto bigPicture = run.shown("bigadportrait");
    ASSERT_EQ(bigPicture.size(), 2u);  // the splash, then the exit screen
    EXPECT_NEAR(run.firstT(bigPicture), 3.0, 0.05);
    EXPECT_LT(lastPicture, run.firstT(bigPicture));
    double closed = -1;
    for (const json& l : run.of("tap"))
        if (l["button"] == "closebigad" && closed < 0) closed = l["t"].get<double>();
    ASSERT_GT(closed, run.firstT(bigPicture));
    auto scenes = run.of("scene");
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]["index"], 1);
    EXPECT_GT(scenes[1]["t"].get<double>(), closed);

    // The exit screen comes with the first back action and goes with the second.
    auto exits = run.shown("exitscreen");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_NEAR(exits[0]["t"].get<double>(), 60.0, 0.02);
    auto between = [](const TracedRun& r, const std::string& name, double from, double to) {
        std::size_t n = 0;
        for (const json& l : r.ads(name)) n += l["t"].get<double>() >= from - 1e-6 && l["t"].get<double>() < to;
        return n;
    };
    // The big picture over the run hides the visible banner, and its close asks for it again,
    // while the game stands still under the exit screen.
    EXPECT_EQ(between(run, "DestroyBanner", 60, 60.01), 1u);
    std::int64_t destroyed = -1, created = -1;
    for (const json& l : run.ads("DestroyBanner"))
        if (l["t"].get<double>() >= 60 - 1e-6 && destroyed < 0) destroyed = l["f"].get<std::int64_t>();
    for (const json& l : run.ads("CreateBannerView"))
        if (l["f"].get<std::int64_t>() > destroyed && created < 0) created = l["f"].get<std::int64_t>();
    EXPECT_NEAR(static_cast<double>(created - destroyed) / 60.0, 2.0, 0.05) << "at the second back";
    EXPECT_EQ(between(run, "CreateBannerView", 60, 60.05), 1u) << "the game clock stood still";

    // In the first run the banner is on screen from its load, but the game has not shown it
    // itself: the picture hides it and it stays hidden after the close.
    fs::remove_all(dir / "trace.jsonl");
    TracedRun first =
        play(server, 1, json{{"seed", 3}, {"ads", noHolds}, {"back", {{{"at", 20}}, {{"at", 22}}, {{"at", 24}}}}});
    ASSERT_EQ(first.shown("exitscreen").size(), 1u);
    EXPECT_EQ(between(first, "DestroyBanner", 20, 20.01), 1u);
    EXPECT_EQ(between(first, "CreateBannerView", 20, 40) + between(first, "ShowBanner", 20, 40), 0u);
}

// Advertising off for this version: no picture is asked for, the splash goes on after its fixed
// waits, and the rewarded offer, with no rewarded ad at all, is answered by the toast.
TEST_F(StudioFlow, WithAdvertisingOffTheOfferIsAnsweredByTheNotReadyToast) {
    const char* replyAdsOff =
        R"([{"sno":1,"adsVisibility":1,"packageName":"com.orbel.weighinrun","bigAd":"com.orbel.stackrush",)"
        R"("smallAd":"com.orbel.colorhop","featureAd":"","exitAd":"","moregamesAd":"com.orbel.jellyjump",)"
        R"("disableAdsVersions":"1.0.0","delayInAds":0,"adsNetworkPriority":0}])";
    studio::StudioServerProcess server(
        {.dataFolder = dir / "server", .seedDemo = true, .extraArguments = {"--fixed-reply", replyAdsOff}});
    TracedRun run = play(server, 1, json{{"seed", 5}, {"autopilot", {{"aim", "miss"}, {"offer", "accept"}}}});
    for (const json& l : run.of("http")) EXPECT_NE(l["method"], "GET") << l.dump();
    EXPECT_TRUE(run.shown("bigadportrait").empty());
    auto scenes = run.of("scene");
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_NEAR(scenes[1]["t"].get<double>(), 4.15, 0.05);

    std::vector<json> toasts = run.of("toast");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0]["text"], "Rewarded ad is not ready yet.");
    double offerTapped = -1;
    for (const json& l : run.of("tap"))
        if (l["button"] == "breakit") offerTapped = l["t"].get<double>();
    EXPECT_NEAR(toasts[0]["t"].get<double>(), offerTapped, 1e-6);
    // The toast panel shows the message and goes 2 s later.
    bool textShown = false;
    for (const json& l : run.of("text")) textShown = textShown || (l["obj"] == "toastmsg" && l["text"] == "Rewarded ad is not ready yet.");
    EXPECT_TRUE(textShown);
    double hidden = -1;
    for (const json& l : run.of("active"))
        if (l["obj"] == "toastpanel" && l["on"] == false) hidden = l["t"].get<double>();
    EXPECT_NEAR(hidden - toasts[0]["t"].get<double>(), 2.0, 0.02);
}

}  // namespace

namespace {

TEST_F(StudioFlow, GamesListIsFetchedAfterTheSettingsAndAMenuAdShowsUntilClosed) {
    studio::StudioServerProcess server({.dataFolder = dir / "server", .seedDemo = true});
    const std::string picture =
        server.baseUrl() + "/mobilegames/datagames/imgads/bigadportrait/com.orbel.stackrush.jpg";
    TracedRun run = play(server, 1,
                         json{{"seed", 2},
                              {"ads", {{"appOpen", {{"fill", 0}}}}},  // no hold: the tap's time is the game's
                              {"menuAd", {{"value", "1"}, {"image", picture}}},
                              {"taps", json::array({{{"at", 6}, {"button", "ImageLoader"}}})}});

    // The settings post goes first; the games list follows from the same server and is answered.
    const std::string base = server.baseUrl() + "/orbel/mobile/db/";
    std::vector<std::string> sent;
    bool listAnswered = false;
    for (const json& l : run.of("http")) {
        if (l["outcome"] == "sent") sent.push_back(l["url"]);
        if (l["url"] == base + "getmoregames.php" && l["outcome"] == "ok") {
            listAnswered = true;
            EXPECT_EQ(l["status"], 200);
            EXPECT_GT(l["bytes"].get<int>(), 0);
        }
    }
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], base + "getgamesettings.php");
    EXPECT_EQ(sent[1], base + "getmoregames.php");
    EXPECT_TRUE(listAnswered);
    EXPECT_TRUE(server.waitForLog("getmoregames.php tablename=\"gamesdata\" -> 200"));
    int listPosts = 0;
    for (const std::string& url : sent) listPosts += url == base + "getmoregames.php";
    EXPECT_EQ(listPosts, 1) << "once, however many scenes load";

    // The menu picture downloads with its percentage, and the scripted tap finds its close button.
    EXPECT_NE(std::find(sent.begin(), sent.end(), picture), sent.end());
    std::vector<std::string> percentages;
    for (const json& l : run.of("text"))
        if (l["obj"] == "ProgressStatus") percentages.push_back(l["text"]);
    ASSERT_FALSE(percentages.empty());
    EXPECT_EQ(percentages.back(), "100%");
    // The autopilot also closes the splash's big picture; the menu ad's close is the scripted tap.
    std::vector<json> closes;
    for (const json& l : run.of("tap"))
        if (l["button"] == "ImageLoader") closes.push_back(l);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_DOUBLE_EQ(closes[0]["t"].get<double>(), 6.0);
    EXPECT_TRUE(run.of("native").empty()) << "the content's close button has its picture";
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
        // (The games-list request goes out right after it.)
        std::vector<json> http = first.of("http");
        ASSERT_GE(http.size(), 2u) << c.latency;
        EXPECT_EQ(http[0]["outcome"], "sent");
        auto done = std::find_if(http.begin() + 1, http.end(),
                                 [&](const json& l) { return l["url"] == http[0]["url"] && l["outcome"] != "sent"; });
        ASSERT_NE(done, http.end()) << c.latency;
        EXPECT_EQ((*done)["outcome"], "ok");
        const double sent = http[0]["t"].get<double>();
        const double handled = (*done)["t"].get<double>();
        EXPECT_GE(handled, sent + c.latency - 1e-3) << c.latency;
        EXPECT_LT(handled, sent + c.latency + 1.0 / 60 + 1e-3) << c.latency;
        EXPECT_EQ(!first.ads("ShowAppOpen").empty(), c.appOpenShown) << c.latency;
    }
}

}  // namespace
