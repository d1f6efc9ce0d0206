// The formats on the simulated network: rewards only after watching to the end, early closes,
// the rewarded interstitial and app-open life cycles, refused shows, the inspector, and what the
// screen view shows for banners and full-screen ads.
#include "sim_fixture.h"

namespace ads_sim_test {
namespace {

// Plays each ad format on the simulated network with a clock that the test moves by hand. After a
// load, show or tap, advance() applies what is due and waits for the worker to raise the events;
// the handlers post their names to the dispatcher, and drain() puts them in the delivered list for
// comparison. An event due right now therefore still needs advance(0.0) before the drain. The
// screen view is read straight from the network and needs no drain. The loading helpers need
// start() first and a latency of at most half a second.
class AdsSimFormats : public SimNetworkFixture {
protected:
    /// A loaded rewarded ad (latency 0.5, already drained).
    std::unique_ptr<adsdk::RewardedAd> loadedRewarded() {
        auto ad = network->createRewardedAd("unit-rv");
        ad->setEventHandlers(rewardedEvents());
        ad->loadAd(adsdk::AdRequest{});
        advance(0.5);
        drain();
        // Throws away "loaded", and whatever else was delivered so far, so the caller's
        // expectations begin with its own show.
        takeDelivered();
        return ad;
    }

    /// A loaded rewarded interstitial, delivered through the load completion on the worker.
    std::shared_ptr<adsdk::RewardedInterstitialAd> loadedRewardedInterstitial() {
        std::shared_ptr<adsdk::RewardedInterstitialAd> loaded;
        network->loadRewardedInterstitialAd(
            "unit-irv", adsdk::AdRequest{},
            [this, &loaded](std::shared_ptr<adsdk::RewardedInterstitialAd> ad, std::optional<adsdk::AdError> error) {
                noteRaisingThread();
                EXPECT_FALSE(error.has_value());
                // The worker only posts the ad, and the assignment happens in drain() below on the
                // test's thread, so the local needs no lock. It is captured by reference, so the
                // load has to complete before this helper returns.
                dispatcher->post([&loaded, ad] { loaded = ad; });
            });
        advance(0.5);
        drain();
        return loaded;
    }

    // Takes the same path as the helper above but does not check the error. A failed load comes
    // back as null, so callers assert on the result before using it.
    std::shared_ptr<adsdk::AppOpenAd> loadedAppOpen() {
        std::shared_ptr<adsdk::AppOpenAd> loaded;
        network->loadAppOpenAd("unit-open", adsdk::AdOrientation::Portrait, adsdk::AdRequest{},
                               [this, &loaded](std::shared_ptr<adsdk::AppOpenAd> ad, std::optional<adsdk::AdError>) {
                                   noteRaisingThread();
                                   dispatcher->post([&loaded, ad] { loaded = ad; });
                               });
        advance(0.5);
        drain();
        return loaded;
    }
};

TEST_F(AdsSimFormats, RewardedGrantsTheRewardOnlyWhenWatchedToTheEnd) {
    struct Case {
        PlayerAction player;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {PlayerAction::WatchToEnd, {"opening", "reward:10", "closed"}},
        {PlayerAction::CloseEarly, {"opening", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.player));
        SimConfig config;
        auto& behaviour = config.format(Format::Rewarded);
        behaviour.adSeconds = 5.0;
        behaviour.closeEarlyAfter = 2.0;
        behaviour.closeAfterEnd = 0.5;
        behaviour.player = c.player;
        start(config);
        auto ad = loadedRewarded();
        ad->show();
        // Eighty steps make 8 s, past the normal close at 5.5 s and the early one at 2 s. A reward
        // wrongly left running after an early close would still have time to arrive.
        for (int i = 0; i < 80; ++i) advance(0.1);
        drain();
        EXPECT_EQ(takeDelivered(), c.expected);
        EXPECT_FALSE(network->view().fullScreen.has_value());
        EXPECT_TRUE(allRaisedOffMainThread());
        // The ad is released before the network that created it. The clock is not set back between
        // cases, so all times count from the show and not from zero.
        ad.reset();
        network.reset();
    }
}

TEST_F(AdsSimFormats, RewardedCountdownRunsOnTheGameClockAndTheRewardComesBeforeTheClose) {
    SimConfig config;
    config.format(Format::Rewarded).adSeconds = 5.0;
    config.format(Format::Rewarded).closeAfterEnd = 0.5;
    start(config);
    auto ad = loadedRewarded();
    ad->show();
    // Presents the ad at the current time, which starts the countdown here; two seconds later 3 of
    // its 5 s are left.
    advance(0.0);
    advance(2.0);
    auto view = network->view();
    ASSERT_TRUE(view.fullScreen.has_value());
    EXPECT_EQ(view.fullScreen->format, Format::Rewarded);
    EXPECT_DOUBLE_EQ(view.fullScreen->countdownLeft, 3.0);
    // At 4.9 s the reward must not have come yet, so "opening" is the only event.
    advance(2.9);
    drain();
    EXPECT_EQ(takeDelivered(), (std::vector<std::string>{"opening"}));
    advance(0.1);  // 5 s after opening
    drain();
    EXPECT_EQ(takeDelivered(), (std::vector<std::string>{"reward:10"}));
    view = network->view();
    // Earning the reward does not close the ad. It stays up for the 0.5 s of closeAfterEnd with
    // its countdown held at 0.
    ASSERT_TRUE(view.fullScreen.has_value());
    EXPECT_TRUE(view.fullScreen->rewardEarned);
    EXPECT_DOUBLE_EQ(view.fullScreen->countdownLeft, 0.0);
    advance(0.5);
    drain();
    EXPECT_EQ(takeDelivered(), (std::vector<std::string>{"closed"}));
}

TEST_F(AdsSimFormats, AManualPlayerClosingBeforeTheCountdownEndsGetsNoReward) {
    struct Case {
        double closeAt;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {2.0, {"opening", "closed"}},
        {5.0, {"opening", "reward:10", "closed"}},  // the countdown ended the moment the player tapped
        {7.0, {"opening", "reward:10", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeAt);
        SimConfig config;
        config.format(Format::Rewarded).adSeconds = 5.0;
        config.format(Format::Rewarded).player = PlayerAction::Manual;
        start(config);
        auto ad = loadedRewarded();
        ad->show();
        // Earlier cases have already moved the clock, so the tap time is measured from this show.
        const double opened = now;
        advance(0.0);
        // The clock is set directly and not through advance(), so the network has not yet
        // processed the countdown when the tap arrives. For taps at 5 and 7 s, the tap itself must
        // settle the overdue reward before it closes the ad.
        now = opened + c.closeAt;
        network->closeTapped();
        advance(0.0);
        advance(30.0);  // nothing more happens by itself
        drain();
        EXPECT_EQ(takeDelivered(), c.expected);
        ad.reset();
        network.reset();
    }
}

TEST_F(AdsSimFormats, ShowsThatCannotBeServedReportAFailureToShow) {
    SimConfig config;
    config.format(Format::Rewarded).shows = {adsdk::AdError{0, "Scripted."}};
    // A manual player never closes by itself, which keeps the ad on screen for the last part of
    // the test.
    config.format(Format::Rewarded).player = PlayerAction::Manual;
    start(config);

    auto notLoaded = network->createRewardedAd("unit-rv");
    notLoaded->setEventHandlers(rewardedEvents());
    notLoaded->show();
    advance(0.0);
    drain();
    // The code is 2 and not the scripted 0: an ad that was never loaded is refused before the
    // script is consulted, so the scripted failure is still there for the next show.
    EXPECT_EQ(takeDelivered(), (std::vector<std::string>{"failedToShow:2"}));

    auto scripted = loadedRewarded();
    scripted->show();
    advance(0.0);
    drain();
    EXPECT_EQ(takeDelivered(), (std::vector<std::string>{"failedToShow:0"}));
    scripted->show();  // a failed showing uses the ad up
    advance(0.0);
    drain();
    EXPECT_EQ(takeDelivered(), (std::vector<std::string>{"failedToShow:1"}));

    auto onScreen = loadedRewarded();
    onScreen->show();
    // The helper also drains and drops the first ad's "opening", so only the refusal of the second
    // show is left to compare.
    auto second = loadedRewarded();  // loads while the first is showing
    second->show();
    advance(0.0);
    drain();
    EXPECT_EQ(takeDelivered(), (std::vector<std::string>{"failedToShow:3"}));
    EXPECT_TRUE(second->isLoaded()) << "a refused show while another ad is up leaves the ad loaded";
}

TEST_F(AdsSimFormats, RewardedInterstitialArrivesThroughItsCompletionAndRewardsThroughItsCallback) {
    SimConfig config;
    config.format(Format::RewardedInterstitial).adSeconds = 3.0;
    config.format(Format::RewardedInterstitial).closeAfterEnd = 1.0;
    start(config);
    auto ad = loadedRewardedInterstitial();
    ASSERT_NE(ad, nullptr);
    // The ad object exists only once the load has completed, so its handlers are set here, before
    // the show.
    ad->setEventHandlers(fullScreenEvents());
    ad->show(handOverReward("irv-reward"));
    ad->show(handOverReward("second-show-reward"));  // refused: must not replace the first callback
    // Fifty steps make 5 s, enough for the 3 s countdown and the close 1 s later.
    for (int i = 0; i < 50; ++i) advance(0.1);
    drain();
    // The second show is refused with code 1 after the first is presented and before its
    // impression is recorded. The reward carries the first callback's name, which proves that it
    // was kept.
    EXPECT_EQ(takeDelivered(),
              (std::vector<std::string>{"presented", "failedToPresent:1", "impression", "irv-reward:10", "dismissed"}));
    EXPECT_TRUE(allRaisedOffMainThread());
}

TEST_F(AdsSimFormats, AFailedDeliveredLoadHandsOverTheErrorAndNoAd) {
    SimConfig config;
    config.format(Format::AppOpen).loads = {adsdk::AdError{2, "Network error."}};
    start(config);
    bool called = false;
    network->loadAppOpenAd("unit-open", adsdk::AdOrientation::Portrait, adsdk::AdRequest{},
                           [this, &called](std::shared_ptr<adsdk::AppOpenAd> ad, std::optional<adsdk::AdError> error) {
                               // The verdict is formed on the worker, where the arguments arrive,
                               // and only the resulting bool crosses to the test's thread.
                               const bool asExpected = ad == nullptr && error && error->code == 2;
                               dispatcher->post([&called, asExpected] { called = asExpected; });
                           });
    advance(0.5);
    drain();
    EXPECT_TRUE(called);
    // A failed load of this kind leaves no ad behind, unlike a rewarded ad made by the caller,
    // which stays listed as failedToLoad.
    EXPECT_TRUE(network->view().ads.empty());
}

TEST_F(AdsSimFormats, AppOpenPresentsRecordsAnImpressionAndIsDismissed) {
    SimConfig config;
    config.format(Format::AppOpen).adSeconds = 3.0;
    config.format(Format::AppOpen).closeAfterEnd = 0.0;
    start(config);
    auto ad = loadedAppOpen();
    ASSERT_NE(ad, nullptr);
    ad->setEventHandlers(fullScreenEvents());
    ad->show();
    ad->show();  // before the presentation is reported: the same ad cannot be shown twice
    advance(0.0);
    drain();
    EXPECT_EQ(takeDelivered(), (std::vector<std::string>{"presented", "failedToPresent:1", "impression"}));
    ASSERT_TRUE(network->view().fullScreen.has_value());
    EXPECT_EQ(network->view().fullScreen->format, Format::AppOpen);
    // With closeAfterEnd at 0, the end of the 3 s countdown and the dismissal fall on the same
    // moment.
    advance(3.0);
    drain();
    EXPECT_EQ(takeDelivered(), (std::vector<std::string>{"dismissed"}));
    EXPECT_FALSE(network->view().fullScreen.has_value());
    // The empty defaults let lines without a call or an orientation pass through as no match.
    const bool portrait = std::any_of(lines.begin(), lines.end(), [](const json& line) {
        return line.value("call", "") == "LoadAppOpen" && line.value("orientation", "") == "portrait";
    });
    EXPECT_TRUE(portrait);
}

TEST_F(AdsSimFormats, TheInspectorCallsItsCloseCallbackOnceWhenItCloses) {
    SimConfig config;
    config.inspector.closeAfter = 2.0;
    start(config);
    std::vector<std::string> closes;
    // Builds a close callback that owns a copy of its name, because it runs on the worker long
    // after this call. An error code is added after a colon, so a plain name means closing without
    // an error.
    auto onClosed = [this, &closes](std::string name) {
        return [this, &closes, name](std::optional<adsdk::AdError> error) {
            noteRaisingThread();
            const std::string text = name + (error ? ":" + std::to_string(error->code) : "");
            dispatcher->post([&closes, text] { closes.push_back(text); });
        };
    };
    network->openAdInspector(onClosed("first"));
    EXPECT_TRUE(network->view().inspectorOpen);
    // Refused with code 3 through its own callback, while the first callback stays in place for
    // the real close.
    network->openAdInspector(onClosed("second"));  // already open
    advance(1.9);
    drain();
    EXPECT_EQ(closes, (std::vector<std::string>{"second:3"}));
    EXPECT_TRUE(network->view().inspectorOpen);
    advance(0.1);
    // The inspector closed at 2.0 s, in the step before. Five more seconds would reveal a callback
    // that is called again.
    advance(5.0);
    drain();
    EXPECT_EQ(closes, (std::vector<std::string>{"second:3", "first"}));
    EXPECT_FALSE(network->view().inspectorOpen);
    EXPECT_TRUE(allRaisedOffMainThread());
}

TEST_F(AdsSimFormats, AManualInspectorClosesOnTheCloseTapWithTheConfiguredError) {
    SimConfig config;
    config.inspector.manual = true;
    config.inspector.closeError = adsdk::AdError{1, "Inspector failed."};
    start(config);
    std::optional<int> closedWith;
    network->openAdInspector([this, &closedWith](std::optional<adsdk::AdError> error) {
        // The code -1 stands for closing without an error, so it cannot be confused with a
        // callback that has not run, which leaves closedWith empty.
        const int code = error ? error->code : -1;
        dispatcher->post([&closedWith, code] { closedWith = code; });
    });
    // A manual inspector has no closing time, so even a minute changes nothing until the tap.
    advance(60.0);
    drain();
    EXPECT_FALSE(closedWith.has_value());
    network->closeTapped();
    advance(0.0);
    drain();
    EXPECT_EQ(closedWith, 1);
}

TEST_F(AdsSimFormats, BannersAppearAtTheirPositionOnceLoadedAndFollowShowHideAndMoves) {
    // The expected places follow from the free space: 360 - 320 = 40 across and 640 - 50 = 590
    // down. Right and bottom use all of it, and centring uses half, giving x = 20 and y = 295.
    struct Case {
        adsdk::AdPosition position;
        int x;
        int y;
    };
    // A 320 by 50 banner on a 360 by 640 screen.
    const Case cases[] = {
        {adsdk::AdPosition::Top, 20, 0},         {adsdk::AdPosition::Bottom, 20, 590},
        {adsdk::AdPosition::TopLeft, 0, 0},      {adsdk::AdPosition::TopRight, 40, 0},
        {adsdk::AdPosition::BottomLeft, 0, 590}, {adsdk::AdPosition::BottomRight, 40, 590},
        {adsdk::AdPosition::Center, 20, 295},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        // The banner is owned by this loop turn and leaves the screen with it, so the next case
        // again starts with an empty view.
        auto banner = network->createBannerView("unit-banner", adsdk::AdSize::banner(), c.position);
        banner->loadAd(adsdk::AdRequest{});
        EXPECT_TRUE(network->view().banners.empty()) << "nothing on screen before the load completes";
        advance(0.5);
        auto view = network->view();
        ASSERT_EQ(view.banners.size(), 1u);
        EXPECT_EQ(view.banners[0].x, c.x);
        EXPECT_EQ(view.banners[0].y, c.y);
        EXPECT_EQ(view.banners[0].width, 320);
        EXPECT_EQ(view.banners[0].height, 50);
    }

    auto banner = network->createBannerView("unit-banner", adsdk::AdSize::banner(), adsdk::AdPosition::Bottom);
    banner->loadAd(adsdk::AdRequest{});
    advance(0.5);
    banner->hide();
    EXPECT_TRUE(network->view().banners.empty());
    banner->show();
    // Showing and moving a loaded banner take effect at once, so the view is right without another
    // advance().
    banner->setPosition(adsdk::AdPosition::Top);
    auto view = network->view();
    ASSERT_EQ(view.banners.size(), 1u);
    EXPECT_EQ(view.banners[0].y, 0);
    banner->destroy();
    EXPECT_TRUE(network->view().banners.empty());
}

TEST_F(AdsSimFormats, AnAdaptiveBannerTakesTheFullWidthAndAHeightForIt) {
    start();
    auto banner = network->createBannerView(
        "unit-banner", adsdk::AdSize::anchoredAdaptive(adsdk::AdOrientation::Current, adsdk::AdSize::kFullWidth),
        adsdk::AdPosition::Bottom);
    banner->loadAd(adsdk::AdRequest{});
    advance(0.5);
    const auto view = network->view();
    ASSERT_EQ(view.banners.size(), 1u);
    // A full-width banner leaves no margin, so x is 0 and the width is the default screen's 360.
    // At the bottom, its height of 56 puts the top edge at 640 - 56 = 584.
    EXPECT_EQ(view.banners[0].x, 0);
    EXPECT_EQ(view.banners[0].width, 360);
    EXPECT_EQ(view.banners[0].height, 56);
    EXPECT_EQ(view.banners[0].y, 640 - 56);
}

TEST_F(AdsSimFormats, TappingABannerOpensItsOverlayUntilTheCloseTap) {
    SimConfig config;
    config.format(Format::Banner).player = PlayerAction::Manual;
    start(config);
    auto banner = network->createBannerView("unit-banner", adsdk::AdSize::banner(), adsdk::AdPosition::Bottom);
    banner->setEventHandlers(bannerEvents());
    banner->loadAd(adsdk::AdRequest{});
    advance(0.5);
    // Taps are addressed by ad id, which the test can learn only from the view, and the banner is
    // listed there only after its load.
    const int id = network->view().banners.at(0).adId;
    network->bannerTapped(id);
    advance(0.0);
    EXPECT_TRUE(network->view().banners.at(0).overlayOpen);
    // A manual player leaves the overlay open however long it takes. The tap then closes the
    // overlay and not the banner, which is still in the view at the end.
    advance(10.0);
    network->closeTapped();
    advance(0.0);
    drain();
    EXPECT_EQ(takeDelivered(), (std::vector<std::string>{"loaded", "opening", "closed"}));
    EXPECT_FALSE(network->view().banners.at(0).overlayOpen);
}

TEST_F(AdsSimFormats, TheInspectorViewListsEveryAdWithItsState) {
    SimConfig config;
    config.format(Format::Rewarded).loads = {adsdk::AdError{3, "No fill."}};
    start(config);
    auto interstitial = network->createInterstitialAd("unit-int");
    interstitial->loadAd(adsdk::AdRequest{});
    auto rewarded = network->createRewardedAd("unit-rv");
    rewarded->loadAd(adsdk::AdRequest{});
    auto banner = network->createBannerView("unit-banner", adsdk::AdSize::banner(), adsdk::AdPosition::Top);
    // Completes both loads: the interstitial succeeds and the rewarded ad takes its scripted
    // failure. The banner was never asked to load, so it stays "created".
    advance(0.5);
    interstitial->show();
    // Starts after the last clock move, so it is still loading when the view is taken. The
    // completion is empty, since no result is awaited.
    network->loadAppOpenAd("unit-open", adsdk::AdOrientation::Portrait, adsdk::AdRequest{}, {});
    const auto view = network->view();
    ASSERT_EQ(view.ads.size(), 4u);
    // The list follows the order of creation, and the interstitial counts as showing right after
    // show(), before the clock moves again.
    EXPECT_EQ(view.ads[0].state, "showing");
    EXPECT_EQ(view.ads[1].state, "failedToLoad");
    EXPECT_EQ(view.ads[2].state, "created");
    EXPECT_EQ(view.ads[3].state, "loading");
    EXPECT_EQ(view.ads[3].format, Format::AppOpen);
}

}  // namespace
}  // namespace ads_sim_test
