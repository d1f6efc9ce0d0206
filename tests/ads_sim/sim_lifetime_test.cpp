// Lifetimes on the simulated network: destroying ads and the network while events are queued or
// a handler is running, and ad objects that outlive their network.
#include "sim_fixture.h"

#include <future>

namespace ads_sim_test {
namespace {

// Pins down when a handler can no longer run: once destroy() has returned, once the owning pointer
// is released, or once the network is gone. Each test starts the network, issues loads, ends a
// lifetime at a chosen moment and then checks what still arrives. Handlers run on the network's
// worker while the test body runs on its own thread, so counters shared between the two are atomic
// and the list of delivered ads sits behind a mutex.
class AdsSimLifetime : public SimNetworkFixture {};

TEST_F(AdsSimLifetime, ADestroyedAdRaisesNothingMore) {
    start();
    auto ad = network->createInterstitialAd("unit-a");
    ad->setEventHandlers(interstitialEvents());
    ad->loadAd(adsdk::AdRequest{});
    // No poll has happened since the load was issued, so this cancels a load still waiting out its
    // latency rather than an event already raised.
    ad->destroy();
    ad->loadAd(adsdk::AdRequest{});  // calls on a destroyed object do nothing
    ad->show();
    EXPECT_FALSE(ad->isLoaded());
    advance(5.0);
    EXPECT_EQ(dispatcher->pending(), 0u);
    EXPECT_TRUE(network->view().ads.empty());

    // Releasing the object destroys the ad too.
    auto dropped = network->createRewardedAd("unit-rv");
    dropped->setEventHandlers(rewardedEvents());
    dropped->loadAd(adsdk::AdRequest{});
    dropped.reset();
    advance(5.0);
    EXPECT_EQ(dispatcher->pending(), 0u);
}

TEST_F(AdsSimLifetime, DestroyWaitsForARunningHandlerAndNoneRunsAfterIt) {
    start();
    std::promise<void> handlerStarted;
    std::promise<void> releaseHandler;
    // Shared, because the handler only waits on it and never consumes it.
    auto release = releaseHandler.get_future().share();
    std::atomic<bool> handlerFinished{false};
    std::atomic<int> calls{0};
    auto ad = network->createInterstitialAd("unit-a");
    ad->setEventHandlers({[&] {
                              ++calls;
                              // A promise can be set only once, so the handler is built for a
                              // single run; the final check on calls expects exactly 1.
                              handlerStarted.set_value();
                              release.wait();
                              handlerFinished = true;
                          },
                          {},
                          {},
                          {},
                          {}});
    ad->loadAd(adsdk::AdRequest{});
    now += 0.5;
    network->poll();
    handlerStarted.get_future().wait();  // the worker is inside the handler now

    std::promise<void> destroying;
    auto destroyingSignal = destroying.get_future();
    bool finishedBeforeDestroyReturned = false;
    // Destroying needs its own thread: destroy() waits for the handler, and the handler waits for
    // releaseHandler, which this test sets later. Called from the test body, the two would wait on
    // each other forever.
    std::thread destroyer([&] {
        destroying.set_value();
        ad->destroy();
        // Sampled straight after destroy() returns, so true means the handler got to its last
        // statement first. The plain bool is read only after join(), which orders the two
        // accesses.
        finishedBeforeDestroyReturned = handlerFinished.load();
    });
    destroyingSignal.wait();
    releaseHandler.set_value();
    destroyer.join();
    EXPECT_TRUE(finishedBeforeDestroyReturned);
    network->waitUntilIdle();
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(AdsSimLifetime, DestroyingTheNetworkWithEventsInFlightIsClean) {
    SimConfig config;
    config.format(Format::Rewarded).adSeconds = 1.0;
    start(config);
    std::atomic<int> raised{0};
    std::vector<std::unique_ptr<adsdk::RewardedAd>> ads;
    std::vector<std::shared_ptr<adsdk::RewardedInterstitialAd>> delivered;
    std::mutex deliveredMutex;
    for (int i = 0; i < 40; ++i) {
        ads.push_back(network->createRewardedAd("unit-rv"));
        ads.back()->setEventHandlers({[&] {
                                          ++raised;
                                          // This second increment would need the dispatcher to be
                                          // drained. Nothing here drains it, so it must never show
                                          // up in the count.
                                          dispatcher->post([&] { ++raised; });
                                      },
                                      {},
                                      {},
                                      {},
                                      {},
                                      {}});
        ads.back()->loadAd(adsdk::AdRequest{});
        network->loadRewardedInterstitialAd(
            "unit-irv", adsdk::AdRequest{},
            [&](std::shared_ptr<adsdk::RewardedInterstitialAd> ad, std::optional<adsdk::AdError>) {
                std::lock_guard lock(deliveredMutex);
                delivered.push_back(std::move(ad));
            });
    }
    network->initialize([&](const adsdk::AdapterStatusMap&) { ++raised; });
    network->openAdInspector([&](std::optional<adsdk::AdError>) { ++raised; });
    now += 0.5;
    network->poll();  // eighty-odd events handed to the worker; no wait
    network.reset();  // joins the worker mid-way and drops the rest and the dispatcher's queue
    // Depends on how far the worker got before the join, so the test compares against this value
    // instead of expecting a fixed one.
    const int afterDestruction = raised.load();

    // Ad objects that outlive their network do nothing.
    for (auto& ad : ads) {
        ad->loadAd(adsdk::AdRequest{});
        ad->show();
        EXPECT_FALSE(ad->isLoaded());
    }
    {
        std::lock_guard lock(deliveredMutex);
        for (auto& ad : delivered) {
            ASSERT_NE(ad, nullptr);
            ad->show([&](const adsdk::AdReward&) { ++raised; });
        }
    }
    // The destructors run with the network already gone, and the count below shows that they raise
    // nothing either.
    ads.clear();
    delivered.clear();
    EXPECT_EQ(raised.load(), afterDestruction);
    // 40 loaded handlers plus the initialise and inspector callbacks make 42; the rewarded
    // interstitial callbacks don't count. A larger number would mean that a posted increment had
    // run.
    EXPECT_LE(afterDestruction, 42);
}

TEST_F(AdsSimLifetime, AHandlerMayReplaceOrDestroyItsOwnAd) {
    start();
    std::unique_ptr<adsdk::InterstitialAd> ad = network->createInterstitialAd("unit-a");
    adsdk::InterstitialAd* raw = ad.get();
    ad->setEventHandlers({[this, raw] {
                              raw->setEventHandlers({});  // the running handler is replaced while it runs
                              // Runs on the worker, inside the very handler that destroy() would
                              // otherwise wait for, so it has to return without waiting here. The
                              // captures are still used on the next line, after the handler was
                              // replaced.
                              raw->destroy();
                              dispatcher->post([this] { delivered.push_back("loaded"); });
                          },
                          {},
                          {},
                          {},
                          {}});
    ad->loadAd(adsdk::AdRequest{});
    advance(0.5);
    drain();
    EXPECT_EQ(takeDelivered(), (std::vector<std::string>{"loaded"}));
    EXPECT_FALSE(ad->isLoaded());
    // Releases an object that its own handler has already destroyed, so destruction has to
    // tolerate happening twice.
    ad.reset();
}

}  // namespace
}  // namespace ads_sim_test
