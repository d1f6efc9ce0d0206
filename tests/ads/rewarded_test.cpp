// The rewarded formats on the simulated network: rewards passed to the facade only when the
// player watches to the end, the loads a reward and a close start, shows with nothing to show,
// and the rewarded interstitial's object life.
#include "ads_world.h"

namespace adstest {
namespace {

// Shows rewarded and rewarded interstitial ads through the facade and follows them in the
// controller's result fields and the counted network lines. A show takes the result from loaded to
// opening, the end of the countdown runs the caller's action and starts a load, and the close
// starts one more. The shared starter gives both formats a 5 s countdown, an early close at 2 s
// and a normal close 1 s after the end, so tests can stop the clock between these moments.
class AdsRewarded : public AdsWorld {
protected:
    void startWith(PlayerAction player) {
        SimConfig config;
        for (Format f : {Format::Rewarded, Format::RewardedInterstitial}) {
            config.format(f).adSeconds = 5.0;
            config.format(f).closeEarlyAfter = 2.0;
            config.format(f).closeAfterEnd = 1.0;
            config.format(f).player = player;
        }
        start(config);
        announce(1);
        run(1.0);
    }
};

// The clock stops at 0.1, 5.1 and 7.1 s after the show, around the reward at 5 s and the close at
// 6 s. The load count rises from 1 after the announcement to 2 at the reward and 3 at the close.
TEST_F(AdsRewarded, WatchedToTheEndTheActionRunsOnceAndTwoLoadsStart) {
    startWith(PlayerAction::WatchToEnd);
    ASSERT_EQ(controller->resultRV, eEventResult::loaded);
    int rewards = 0;
    OrbelBridge::ShowRewardedVideo([&] { ++rewards; });
    run(0.1);
    EXPECT_EQ(controller->resultRV, eEventResult::opening);
    run(5.0);  // the countdown has ended: reward, then a new load while the ad is still up
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(count("LoadRewarded"), 2u);
    ASSERT_TRUE(network->view().fullScreen.has_value()) << "the rewarded ad stays on screen until it is closed";
    run(2.0);
    EXPECT_FALSE(network->view().fullScreen.has_value());
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(count("LoadRewarded"), 3u);
    run(2.0);
    EXPECT_EQ(controller->resultRV, eEventResult::loaded);
}

TEST_F(AdsRewarded, ClosedEarlyNothingIsRewardedAndOneLoadStarts) {
    startWith(PlayerAction::CloseEarly);
    int rewards = 0;
    OrbelBridge::ShowRewardedVideo([&] { ++rewards; });
    // The ad closes at 2 s, and running on past 5 s would expose a reward still tied to the
    // countdown.
    run(10.0);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(count("LoadRewarded"), 2u);
    EXPECT_EQ(count("OnUserEarnedReward"), 0u);
}

TEST_F(AdsRewarded, ShowingWithNoRewardedAdAtAllStartsNothing) {
    start();
    announce(0);
    int rewards = 0;
    OrbelBridge::ShowRewardedVideo([&] { ++rewards; });
    run(1.0);
    EXPECT_EQ(rewards, 0);
    EXPECT_FALSE(OrbelBridge::IsRewardAdsAvaialble());
    // Not even a load may appear: after announce(0) the whole exchange ends before the network.
    EXPECT_TRUE(adsLines().empty());
}

TEST_F(AdsRewarded, AnAdStillLoadingIsHandedToTheSdkAndItsFailureStartsANewLoad) {
    SimConfig config;
    config.format(Format::Rewarded).latency = 3.0;
    start(config);
    announce(1);
    EXPECT_TRUE(OrbelBridge::IsRewardAdsAvaialble()) << "available from the first load on";
    OrbelBridge::ShowRewardedVideo([] {});
    EXPECT_EQ(count("ShowRewarded"), 1u);
    run(0.5);
    EXPECT_EQ(count("OnAdFailedToShow"), 1u);
    EXPECT_EQ(count("LoadRewarded"), 2u);
    // The first ad is superseded but kept: its own load still completes and counts.
    run(3.0);
    const auto loaded = lines("OnAdLoaded");
    // The first load ends at 3 s and its replacement, started within the first half second, by 3.5
    // s. Other formats load as well, so the lines are filtered by format.
    EXPECT_EQ(std::count_if(loaded.begin(), loaded.end(), [](const json& l) { return l["format"] == "rewarded"; }), 2);
}

TEST_F(AdsRewarded, TwoFailedLoadsTwoSecondsApartGiveOneRetryFiveSecondsAfterTheSecond) {
    SimConfig config;
    // The real load stays pending for the whole test, so the only failures the controller sees are
    // the two passed in by hand.
    config.format(Format::Rewarded).latency = 1000.0;
    start(config);
    announce(1);
    controller->OnAdRV("FailedToLoad");
    run(2.0);
    controller->OnAdRV("FailedToLoad");
    const double second = now();
    // With failures at 0 and 2 s the single retry is due at 7 s. Stopping two steps short of it
    // also proves that the first failure's own retry, due at 5 s, was replaced. The margin of two
    // steps allows for time moving in whole steps.
    runTo(second + 5.0 - 2 * kStep);
    EXPECT_EQ(count("LoadRewarded"), 1u);
    runTo(second + 5.0 + 2 * kStep);
    EXPECT_EQ(count("LoadRewarded"), 2u);
}

TEST_F(AdsRewarded, TheRewardedInterstitialRewardsThroughTheFacadeAndIsReleasedWhenDismissed) {
    startWith(PlayerAction::WatchToEnd);
    ASSERT_EQ(controller->resultIRV, eEventResult::loaded);
    ASSERT_NE(controller->rewardedInterstitialAd, nullptr);
    int rewards = 0;
    OrbelBridge::ShowInterstitialRewardedVideo([&] { ++rewards; });
    run(0.1);
    EXPECT_EQ(controller->resultIRV, eEventResult::opening);
    run(5.0);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(count("LoadRewardedInterstitial"), 2u);
    run(1.0);  // dismissed
    EXPECT_EQ(count("OnAdDidDismissFullScreenContent"), 1u);
    EXPECT_EQ(count("LoadRewardedInterstitial"), 3u);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdsRewarded, ARewardedInterstitialShowAfterADismissalAndBeforeTheNextLoadIsNotPresented) {
    SimConfig config;
    config.format(Format::RewardedInterstitial).player = PlayerAction::CloseEarly;
    config.format(Format::RewardedInterstitial).closeEarlyAfter = 1.0;
    start(config);
    announce(1);
    run(1.0);
    OrbelBridge::ShowInterstitialRewardedVideo([] {});
    run(1.2);  // dismissed; the next load is in flight
    // The ad closed at 1 s, so only about 0.2 s of the next load has passed. This check guards the
    // premise that there is no ad object to show.
    ASSERT_EQ(controller->rewardedInterstitialAd, nullptr);
    OrbelBridge::ShowInterstitialRewardedVideo([] {});
    EXPECT_EQ(count("ShowRewardedInterstitial"), 1u);
}

TEST_F(AdsRewarded, WithoutTheRewardedInterstitialFormatEveryShowFindsNothing) {
    // The format is switched off before the announcement, so no load for it is ever started.
    start({}, [](GoogleAdMobController& c) { c.requestRVI = false; });
    announce(1);
    run(2.0);
    OrbelBridge::ShowInterstitialRewardedVideo([] {});
    EXPECT_EQ(count("LoadRewardedInterstitial"), 0u);
    EXPECT_EQ(count("ShowRewardedInterstitial"), 0u);
}

}  // namespace
}  // namespace adstest
