// The game held still under what covers it: a full-screen interstitial or rewarded ad and the
// exit screen stop the run, its routines and its tweens on game time, and everything goes on
// where it stood once the cover closes; the glass a rewarded ad pays for fills after the ad.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ads/googleadmobcontroller.h"
#include "ads/pluginmanager.h"
#include "backends/ads_sim/sim_network.h"
#include "game/gamemanager.h"
#include "game/playercontroller.h"
#include "game/specialfood.h"
#include "game_run.h"

namespace scenario {
namespace {

bool adOnScreen() {
    GoogleAdMobController* ads = GoogleAdMobController::instance.get();
    return ads && ads->isFullScreenAdShowing();
}

// Where the run stands: the runner's place, the weight, the game clock.
struct RunState {
    engine::Vec3 runner;
    float weight = 0;
    double time = 0;
};

RunState runState(GameRun& run) {
    auto* runner = run.world().findObjectOfType<PlayerController>();
    return {runner ? runner->object().position() : engine::Vec3{}, GAMEMANAGER::inst->TOTALWEIGHT, run.now()};
}

void expectSame(const RunState& a, const RunState& b, const std::string& what) {
    EXPECT_EQ(a.runner.x, b.runner.x) << what;
    EXPECT_EQ(a.runner.z, b.runner.z) << what;
    EXPECT_EQ(a.weight, b.weight) << what;
    EXPECT_EQ(a.time, b.time) << what;
}

// Starts a level and runs two seconds into it, among the food.
void intoTheRun(GameRun& run) {
    ASSERT_TRUE(run.runUntil(&GameRun::running, 30));
    run.runFor(2);
    ASSERT_TRUE(GameRun::running());
}

// Frames for a number of seconds of the ad network's own (real) clock, whatever the game clock does.
void framesFor(GameRun& run, double seconds) { run.step(static_cast<int>(seconds / testworld::kStep)); }

// A cover is up: the run holds still through `seconds` of frames; once `closed` reads true it
// goes on from where it stood.
void expectHeldThenResumed(GameRun& run, const std::function<bool()>& closed, const std::function<void()>& close,
                           const std::string& what) {
    run.step();  // the frame that sees the cover; the next one stands still
    const RunState before = runState(run);
    framesFor(run, 1.5);
    expectSame(before, runState(run), what + ": under the cover");
    EXPECT_TRUE(GameRun::running()) << what;
    if (close) close();
    for (int i = 0; i < 1200 && !closed(); ++i) run.step();
    ASSERT_TRUE(closed()) << what << ": the cover never closed";
    run.step(30);
    const RunState after = runState(run);
    EXPECT_GT(after.time, before.time) << what << ": the clock runs again";
    EXPECT_NE(after.runner.z, before.runner.z) << what << ": the runner moves on";
}

GameRun::Options application() { return {.application = true}; }

TEST(CoverPause, TheRunStandsStillUnderAnInterstitialAndGoesOnWhenItCloses) {
    GameRun run(application());
    intoTheRun(run);
    ASSERT_TRUE(PluginManager::Instance);
    PluginManager::Instance->ShowInterstitial();
    ASSERT_TRUE(run.runUntil(&adOnScreen, 2)) << "no interstitial opened";
    EXPECT_FALSE(run.lines("ads", {{"event", "OnAdOpening"}, {"format", "interstitial"}}).empty());
    const std::size_t appOpenShows = run.lines("ads", {{"call", "ShowAppOpen"}}).size();
    expectHeldThenResumed(run, [] { return !adOnScreen(); }, {}, "interstitial");
    // The cover is not the application's pause: its close is no resume, and asks for no app-open ad.
    EXPECT_EQ(run.lines("ads", {{"call", "ShowAppOpen"}}).size(), appOpenShows);
}

TEST(CoverPause, TheRunStandsStillUnderTheBannersClickThroughPage) {
    GameRun run(application());
    intoTheRun(run);
    ads_sim::SimAdNetwork& network = run.studio().ads();
    ASSERT_TRUE(run.runUntil([&] { return !network.view().banners.empty(); }, 10)) << "no banner in the run";
    network.bannerTapped(network.view().banners.back().adId);
    auto pageUp = [] {
        GoogleAdMobController* ads = GoogleAdMobController::instance.get();
        return ads && ads->isAdCoveringGame();
    };
    ASSERT_TRUE(run.runUntil(pageUp, 2)) << "the click-through page never opened";
    EXPECT_FALSE(adOnScreen());
    // The simulated player leaves the page on its own after a while.
    expectHeldThenResumed(run, [&] { return !pageUp(); }, {}, "banner page");
}

TEST(CoverPause, TheRunStandsStillUnderTheExitScreenUntilKeepPlaying) {
    GameRun run(application());
    intoTheRun(run);
    run.pressBack();
    ASSERT_TRUE(run.runUntil([&] { return run.world().find("exitscreen") != nullptr; }, 1));
    // The big picture opens over the exit screen when one was downloaded; a back action closes it.
    auto exitUp = [&] { return run.world().find("exitscreen") != nullptr; };
    expectHeldThenResumed(run, [&] { return !exitUp(); }, [&] { run.tapButton("exitback"); }, "exit screen");
}

TEST(CoverPause, TheGlassARewardedAdPaysForFillsAfterTheAdCloses) {
    GameRun run(RunOptions{.autopilot = {{"aim", "miss"}, {"offer", "accept"}}, .application = true});
    // The app-open ad at the start covers the splash; the rewarded one comes with the offer.
    ASSERT_TRUE(run.runUntil([] { return GameRun::screen(&UIMANAGER::spclitem); }, 90));
    ASSERT_TRUE(run.runUntil(&adOnScreen, 10)) << "the rewarded ad never opened";
    const std::int64_t opened = run.world().time().frameCount;
    const double openedAt = run.now();
    for (int i = 0; i < 1200 && adOnScreen(); ++i) run.step();
    ASSERT_FALSE(adOnScreen());
    const std::int64_t closed = run.world().time().frameCount;
    EXPECT_GT(closed - opened, 200) << "the ad stayed up for its length";
    EXPECT_NEAR(run.now(), openedAt, kFrame) << "the game clock stood still under the ad";

    const auto rewards = run.lines("ads", {{"event", "OnUserEarnedReward"}, {"format", "rewarded"}});
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_LT(rewards.front()["f"].get<std::int64_t>(), closed) << "the reward comes while the ad is up";
    EXPECT_EQ(run.world().prefs().getInt("SF"), 1) << "the step is granted at the reward";
    EXPECT_EQ(specialfood::inst->tt->text(), "0%") << "the counter has not moved under the ad";

    // The whole fill, from its delay to 33%, plays on the screen the ad left.
    ASSERT_TRUE(run.runUntil([] { return specialfood::inst->tt->text() == "33%"; }, 5));
    const auto counter = run.lines("text", {{"obj", "tt"}});
    ASSERT_FALSE(counter.empty());
    EXPECT_GT(counter.front()["f"].get<std::int64_t>(), closed);
    EXPECT_GE(counter.front()["t"].get<double>() - openedAt, 0.3 - kFrame) << "the counter waits for its delay";
    ASSERT_TRUE(run.runUntil([] { return GameRun::screen(&UIMANAGER::levelcomplete); }, 5));
}

}  // namespace
}  // namespace scenario
