// The simulated network's loads and start-up: latency on the game clock, fill, scripted
// failures, events raised on the worker and reaching the game only through the dispatcher, and
// the recorded lines.
#include "sim_fixture.h"

#include <algorithm>
#include <stdexcept>

namespace ads_sim_test {
namespace {

// Drives loads, start-up and shows through a network whose time is a number the tests move by
// hand. A call such as loadAd() only starts something; a later poll at or past the due time makes
// the worker raise the event, and the fixture's handlers post it to the dispatcher, where it waits
// until drain(). The tests look at each stage in turn: the ad's own state, the pending count, the
// delivered names and the recorded lines. loadOutcomes() skips the dispatcher and collects results
// straight from the worker, so that many loads can be compared at once.
class AdsSimLoads : public SimNetworkFixture {};

TEST_F(AdsSimLoads, ALoadCompletesOnTheFirstPollAfterItsLatency) {
    SimConfig config;
    config.format(Format::Interstitial).latency = 0.5;
    start(config);
    auto ad = network->createInterstitialAd("unit-a");
    ad->setEventHandlers(interstitialEvents());
    ad->loadAd(adsdk::AdRequest{});

    // A headless run with a fixed step of 1/60 s: the clock is a sum of steps, and the load must
    // still complete on frame 30, not 31.
    int frame = 0;
    // The cap of 100 frames ends the loop if the load never completes, so the test fails on the
    // frame count instead of hanging. The expected count is 0.5 s times 60 frames, which is 30.
    while (dispatcher->pending() == 0 && frame < 100) {
        ++frame;
        advance(1.0 / 60.0);
    }
    EXPECT_EQ(frame, 30);
    // The ad's own state changes without the dispatcher: it reads as loaded while the event is
    // still queued.
    EXPECT_TRUE(ad->isLoaded());
    EXPECT_TRUE(delivered.empty()) << "nothing reaches the game before the dispatcher is drained";
    EXPECT_EQ(drain(), 1u);
    EXPECT_EQ(takeDelivered(), (std::vector<std::string>{"loaded"}));
    EXPECT_TRUE(allRaisedOffMainThread());
}

TEST_F(AdsSimLoads, EveryHandlerRunsOnTheWorkerAndTheGameSeesItOnlyWhenItDrains) {
    SimConfig config;
    config.format(Format::Interstitial).adSeconds = 2.0;
    config.format(Format::Interstitial).closeAfterEnd = 0.0;
    start(config);
    auto ad = network->createInterstitialAd("unit-a");
    ad->setEventHandlers(interstitialEvents());
    ad->loadAd(adsdk::AdRequest{});
    advance(0.5);
    ad->show();
    // Polls with the clock held still, so the ad opens at the moment of the show. The next 2.0 s
    // then cover its whole length, and with closeAfterEnd at 0 it closes in that same poll without
    // a tap.
    advance(0.0);
    advance(2.0);
    // Three events raised and queued, none delivered.
    EXPECT_EQ(dispatcher->pending(), 3u);
    EXPECT_TRUE(delivered.empty());
    drain();
    EXPECT_EQ(takeDelivered(), (std::vector<std::string>{"loaded", "opening", "closed"}));
    EXPECT_TRUE(allRaisedOffMainThread());
}

// Loads count ads at once on a private network and returns one text per outcome in creation order:
// "ok", or code and message such as "3 No fill.". Each call builds a new network and clock, so
// equal configs start from the same state. Any format other than Rewarded is loaded as an
// interstitial.
std::vector<std::string> loadOutcomes(const SimConfig& config, Format format, int count) {
    double now = 0.0;
    SimAdNetwork network(config, [&] { return now; });
    // The ads are kept until the results are in, because releasing one destroys it and its event
    // would be lost.
    std::vector<std::unique_ptr<adsdk::RewardedAd>> rewarded;
    std::vector<std::unique_ptr<adsdk::InterstitialAd>> interstitials;
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> outcomes;
    for (int i = 0; i < count; ++i) {
        // Takes i by value, since the loop has moved on by the time the worker calls it. The mutex
        // and the list are captured by reference and must outlive the callbacks.
        auto note = [&, i](std::string what) {
            std::lock_guard lock(mutex);
            outcomes.emplace_back(i, std::move(what));
        };
        auto onLoaded = [note] { note("ok"); };
        auto onFailed = [note](const adsdk::AdError& error) { note(std::to_string(error.code) + " " + error.message); };
        if (format == Format::Rewarded) {
            rewarded.push_back(network.createRewardedAd("unit"));
            rewarded.back()->setEventHandlers({onLoaded, onFailed, {}, {}, {}, {}});
            rewarded.back()->loadAd(adsdk::AdRequest{});
        } else {
            interstitials.push_back(network.createInterstitialAd("unit"));
            interstitials.back()->setEventHandlers({onLoaded, onFailed, {}, {}, {}});
            interstitials.back()->loadAd(adsdk::AdRequest{});
        }
    }
    // All loads were issued at time 0, so one jump of exactly the latency makes every one of them
    // due in a single poll.
    now += config.format(format).latency;
    network.poll();
    // Handlers write to outcomes on the worker; waiting here is what allows the sort and the copy
    // below to go without the lock.
    network.waitUntilIdle();
    // Sorts by load index first, so the result does not depend on the order in which the callbacks
    // ran.
    std::sort(outcomes.begin(), outcomes.end());
    std::vector<std::string> texts;
    for (auto& [index, text] : outcomes) texts.push_back(text);
    return texts;
}

TEST_F(AdsSimLoads, FillDecidesUnscriptedLoadsTheSameWayForTheSameSeed) {
    SimConfig config;
    const auto all = [](const std::vector<std::string>& outcomes, const std::string& text) {
        return std::all_of(outcomes.begin(), outcomes.end(), [&](const std::string& o) { return o == text; });
    };
    // The two ends of the range are exact: at 1.0 no load may fail, at 0.0 none may succeed.
    config.format(Format::Interstitial).fill = 1.0;
    EXPECT_TRUE(all(loadOutcomes(config, Format::Interstitial, 50), "ok"));
    config.format(Format::Interstitial).fill = 0.0;
    EXPECT_TRUE(all(loadOutcomes(config, Format::Interstitial, 50), "3 No fill."));

    config.format(Format::Interstitial).fill = 0.5;
    config.seed = 7;
    const auto first = loadOutcomes(config, Format::Interstitial, 200);
    EXPECT_EQ(first, loadOutcomes(config, Format::Interstitial, 200));
    // About 100 of 200 are expected, with a standard deviation near 7, so the limits of 50 and 150
    // are wide enough for any reasonable generator. They only rule out a fill that is ignored or
    // badly skewed.
    const auto fills = std::count(first.begin(), first.end(), "ok");
    EXPECT_GT(fills, 50);
    EXPECT_LT(fills, 150);
    // Another seed must give another sequence; otherwise the repeat above would pass even with the
    // seed unused.
    config.seed = 8;
    EXPECT_NE(first, loadOutcomes(config, Format::Interstitial, 200));
}

TEST_F(AdsSimLoads, ScriptedOutcomesComeFirstInOrderThenFillTakesOver) {
    SimConfig config;
    auto& rewarded = config.format(Format::Rewarded);
    rewarded.fill = 0.0;
    // An empty optional scripts a success. Three entries for four loads leave the last one to the
    // fill of 0.0, hence "3 No fill." at the end.
    rewarded.loads = {adsdk::AdError{2, "Network error."}, std::nullopt, adsdk::AdError{7, "Scripted."}};
    EXPECT_EQ(loadOutcomes(config, Format::Rewarded, 4),
              (std::vector<std::string>{"2 Network error.", "ok", "7 Scripted.", "3 No fill."}));
    // Another format's script does not touch this one.
    EXPECT_EQ(loadOutcomes(config, Format::Interstitial, 2), (std::vector<std::string>{"ok", "ok"}));
}

TEST_F(AdsSimLoads, AFailedLoadCanBeRetriedOnTheSameObject) {
    SimConfig config;
    // One scripted failure only: the second load finds the script used up and is decided by the
    // default fill. The handlers are set once and serve both loads.
    config.format(Format::Interstitial).loads = {adsdk::AdError{3, "No fill."}};
    start(config);
    auto ad = network->createInterstitialAd("unit-a");
    ad->setEventHandlers(interstitialEvents());
    ad->loadAd(adsdk::AdRequest{});
    advance(0.5);
    drain();
    EXPECT_FALSE(ad->isLoaded());
    ad->loadAd(adsdk::AdRequest{});
    advance(0.5);
    drain();
    EXPECT_TRUE(ad->isLoaded());
    EXPECT_EQ(takeDelivered(), (std::vector<std::string>{"failedToLoad:3", "loaded"}));
}

TEST_F(AdsSimLoads, InitialisationReportsEveryAdapterAfterItsLatencyOnTheWorker) {
    SimConfig config;
    config.initLatency = 0.25;
    config.adapters = {{"AppLovin", {adsdk::AdapterState::Ready, "", 10}},
                       {"Zeta", {adsdk::AdapterState::NotReady, "timeout", 0}}};
    start(config);
    std::vector<std::string> seen;
    network->initialize([this, &seen](const adsdk::AdapterStatusMap& adapters) {
        noteRaisingThread();
        for (const auto& [name, status] : adapters) {
            seen.push_back(name + (status.state == adsdk::AdapterState::Ready ? " ready" : " not ready"));
        }
    });
    network->initializeMediationAdapter("AppLovin");
    // The repeated call is deliberate: each call is recorded, and the count at the end expects 2.
    network->initializeMediationAdapter("AppLovin");
    advance(0.2);
    // 0.2 s is short of the 0.25 s latency; the further 0.05 s reaches it exactly, which has to be
    // enough. The list is filled on the worker without a lock, so it may be read only once the
    // callback has finished.
    EXPECT_TRUE(seen.empty());
    advance(0.05);
    EXPECT_EQ(seen, (std::vector<std::string>{"AppLovin ready", "Zeta not ready"}));
    EXPECT_TRUE(allRaisedOffMainThread());
    const auto adapterCalls = std::count_if(lines.begin(), lines.end(), [](const json& line) {
        return line.value("call", "") == "InitializeMediationAdapter" && line.value("network", "") == "AppLovin";
    });
    EXPECT_EQ(adapterCalls, 2);
}

TEST_F(AdsSimLoads, RecordsCallsEventsAndInputsInTheTraceVocabulary) {
    SimConfig config;
    config.format(Format::Interstitial).adSeconds = 1.0;
    config.format(Format::Interstitial).closeAfterEnd = 0.0;
    start(config);
    network->setiOSAppPauseOnBackground(true);
    network->setRequestConfiguration(
        {adsdk::ChildDirectedTreatment::Unspecified, {"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"}});
    // This ad gets no handlers, yet its events appear in the expected lines: recording does not
    // depend on anyone listening.
    auto ad = network->createInterstitialAd("ca-app-pub-0000000000000000/0000000000");
    ad->loadAd(adsdk::AdRequest{}.addKeyword("casual-runner-game"));
    advance(0.5);
    ad->show();
    advance(0.0);
    // The clock has not moved since the ad opened, so the close that follows comes from this tap
    // and not from the ad reaching its 1.0 s end.
    network->closeTapped();
    advance(0.0);
    // Destroyed explicitly so that the destroy line is recorded before the comparison; leaving it
    // to the end of the scope would be too late.
    ad->destroy();

    const std::vector<json> expected = {
        {{"kind", "call"}, {"call", "SetiOSAppPauseOnBackground"}, {"pause", true}},
        {{"kind", "call"},
         {"call", "SetRequestConfiguration"},
         {"tagForChildDirectedTreatment", "unspecified"},
         {"testDeviceIds", {"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"}}},
        {{"kind", "call"},
         {"call", "CreateInterstitial"},
         {"ad", 1},
         {"unit", "ca-app-pub-0000000000000000/0000000000"}},
        {{"kind", "call"},
         {"call", "LoadInterstitial"},
         {"ad", 1},
         {"unit", "ca-app-pub-0000000000000000/0000000000"},
         {"keywords", {"casual-runner-game"}}},
        {{"kind", "event"}, {"event", "OnAdLoaded"}, {"format", "interstitial"}, {"ad", 1}},
        {{"kind", "call"}, {"call", "ShowInterstitial"}, {"ad", 1}},
        {{"kind", "event"}, {"event", "OnAdOpening"}, {"format", "interstitial"}, {"ad", 1}},
        {{"kind", "input"}, {"input", "CloseTapped"}, {"target", "fullScreen"}, {"ad", 1}},
        {{"kind", "event"}, {"event", "OnAdClosed"}, {"format", "interstitial"}, {"ad", 1}},
        {{"kind", "call"}, {"call", "DestroyInterstitial"}, {"ad", 1}},
    };
    // Stops the test on a length mismatch, since the loop below indexes both lists by the expected
    // size. Lines are compared as whole objects, so an extra or missing key fails as well.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i;
}

TEST_F(AdsSimLoads, AThrowingHandlerIsRecordedAndLaterEventsStillArrive) {
    start();
    auto first = network->createInterstitialAd("unit-a");
    // Throws before posting anything, so the single "loaded" expected below can only come from the
    // second ad. Both loads fall due in the same poll, which puts the failure and the good event
    // in one batch.
    first->setEventHandlers({[] { throw std::runtime_error("handler bug"); }, {}, {}, {}, {}});
    first->loadAd(adsdk::AdRequest{});
    auto second = network->createInterstitialAd("unit-b");
    second->setEventHandlers(interstitialEvents());
    second->loadAd(adsdk::AdRequest{});
    advance(0.5);
    advance(0.0);  // the failure is recorded by the next poll
    drain();
    EXPECT_EQ(takeDelivered(), (std::vector<std::string>{"loaded"}));
    // The recorded message is the exception's what() text. The defaults given to value() let lines
    // without these keys be passed over.
    const bool recorded = std::any_of(lines.begin(), lines.end(), [](const json& line) {
        return line.value("error", "") == "HandlerFailed" && line.value("message", "") == "handler bug";
    });
    EXPECT_TRUE(recorded);
}

}  // namespace
}  // namespace ads_sim_test
