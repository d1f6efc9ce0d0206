// The result-state machinery every guarded format shares: the request guard, the event words,
// refused loads, and the retry after a failed load with its per-format delay.
#include "ads_world.h"

namespace adstest {
namespace {

// The tests write the controller's result fields and call its event entry points directly, so any
// state can be set up without the simulated network first passing through it.
class AdsControllerState : public AdsWorld {
protected:
    /// Ads allowed and started, with loads that take far longer than any test, so the states
    /// change only when a test says so.
    void startIdle() {
        SimConfig config;
        // The longest test on this setup covers about 47 game seconds (5 to a second failure, 12
        // to its retry, 30 more), so a load of 1000 s stays in flight throughout and no network
        // event interferes.
        for (auto& format : config.formats) format.latency = 1000.0;
        start(config);
        // Starting the ads already requests one interstitial, so the tests compare load counts
        // with a snapshot or expect 1 here, not 0.
        announce(1);
    }
};

TEST_F(AdsControllerState, TheGuardStartsALoadOnlyWhenNothingIsLoadedOrInFlight) {
    struct Case {
        eEventResult before;
        bool loads;
    };
    // Five states let a load start and four hold it back. From failed, for example, the action
    // ends in requested with one more load in the trace; from loaded it ends in loaded with the
    // count unchanged.
    const Case cases[] = {
        {eEventResult::none, true},         {eEventResult::failed, true},       {eEventResult::closed, true},
        {eEventResult::failedToLoad, true}, {eEventResult::failedToShow, true}, {eEventResult::loaded, false},
        {eEventResult::rewarded, false},    {eEventResult::opening, false},     {eEventResult::requested, false},
    };
    startIdle();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.before));
        // The trace keeps growing over the whole loop, so the counts are taken again for each row
        // and only the difference is checked.
        const std::size_t intLoads = interstitialLoads();
        const std::size_t rewardedLoads = count("LoadRewarded");
        const std::size_t bannerLoads = count("LoadBanner");
        // The state has to be overwritten in each round: a row that loads leaves requested behind,
        // which would block the load of the next row. No frame is stepped in this loop, so nothing
        // but these calls can move the states.
        controller->resultInt = c.before;
        controller->DoActionInt();
        controller->resultRV = c.before;
        controller->DoActionRV();
        controller->resultBanner = c.before;
        controller->DoBannerAction();
        // A load that starts shows as requested at once; one the guard holds back must leave the
        // earlier state exactly as it was.
        const eEventResult after = c.loads ? eEventResult::requested : c.before;
        EXPECT_EQ(controller->resultInt, after);
        EXPECT_EQ(controller->resultRV, after);
        EXPECT_EQ(controller->resultBanner, after);
        EXPECT_EQ(interstitialLoads(), intLoads + (c.loads ? 1 : 0));
        EXPECT_EQ(count("LoadRewarded"), rewardedLoads + (c.loads ? 1 : 0));
        EXPECT_EQ(count("LoadBanner"), bannerLoads + (c.loads ? 1 : 0));
    }
}

TEST_F(AdsControllerState, EventWordsSetTheStateAndTheGuardRunsAfterEveryWordButAFailedLoad) {
    struct Case {
        const char* word;
        eEventResult before;
        eEventResult after;
        bool newLoad;
    };
    // The after column is the state once the guard has also run. Closed on an opening ad sets
    // closed, the guard accepts that and loads, and the caller sees requested with one new load.
    // FailedToLoad stays at failedToLoad, because its new load is left to the delayed retry.
    const Case cases[] = {
        {"Loaded", eEventResult::requested, eEventResult::loaded, false},
        {"Opening", eEventResult::loaded, eEventResult::opening, false},
        {"Closed", eEventResult::opening, eEventResult::requested, true},
        {"FailedToShow", eEventResult::loaded, eEventResult::requested, true},
        {"Surprise", eEventResult::closed, eEventResult::requested, true},  // unknown: unchanged, then the guard
        {"Surprise", eEventResult::loaded, eEventResult::loaded, false},
        {"FailedToLoad", eEventResult::requested, eEventResult::failedToLoad, false},
    };
    startIdle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const std::size_t loads = interstitialLoads();
        controller->resultInt = c.before;
        controller->OnAdInt(c.word);
        EXPECT_EQ(controller->resultInt, c.after);
        // The FailedToLoad row adds no load here because its retry waits for game time, and the
        // loop steps no frames.
        EXPECT_EQ(interstitialLoads(), loads + (c.newLoad ? 1 : 0));
    }
}

TEST_F(AdsControllerState, EachFormatTouchesOnlyItsOwnState) {
    startIdle();
    // Both interstitial states start out equal, so a word that reached the wrong format would show
    // up as a difference.
    controller->resultInt = eEventResult::loaded;
    controller->resultIntOT = eEventResult::loaded;
    controller->OnAdIntOT("Opening");
    EXPECT_EQ(controller->resultInt, eEventResult::loaded);
    EXPECT_EQ(controller->resultIntOT, eEventResult::opening);
    controller->OnAdInt("Opening");
    // The close also makes the guard request a new interstitial; the text-only state must stay at
    // opening through that reload too.
    controller->OnAdInt("Closed");
    EXPECT_EQ(controller->resultIntOT, eEventResult::opening);
    EXPECT_EQ(controller->resultInt, eEventResult::requested);
}

// The screen is covered from a full-screen format's opening until that same format closes or
// fails to show; a reward, a load or another format's close changes nothing.
TEST_F(AdsControllerState, AFullScreenAdCoversTheScreenFromItsOpeningToItsOwnClose) {
    startIdle();
    // Each step names its format's event entry point by the format's short name.
    struct Step {
        const char* format;
        const char* word;
        bool covered;
    };
    // The rows run in order on one controller, so each result depends on the rows before it. Int
    // and RV both open, Int's close leaves RV on screen, and the cover ends with RV's own close
    // three rows later. RV's Loaded in between keeps the cover, so the last word received is not
    // enough to tell whether an ad is showing.
    const Step steps[] = {
        {"Int", "Loaded", false},   {"Int", "Opening", true},     {"RV", "Opening", true},
        {"Int", "Closed", true},    {"RV", "Rewarded", true},     {"RV", "Loaded", true},
        {"RV", "Closed", false},    {"IRV", "Opening", true},     {"IRV", "FailedToShow", false},
        {"IntOT", "Opening", true}, {"IntOT", "FailedToLoad", true}, {"IntOT", "Closed", false},
    };
    for (const Step& s : steps) {
        // Copied into a std::string because == on two const char pointers would compare addresses,
        // not text.
        const std::string format = s.format;
        if (format == "Int") controller->OnAdInt(s.word);
        else if (format == "IntOT") controller->OnAdIntOT(s.word);
        else if (format == "RV") controller->OnAdRV(s.word);
        else if (format == "IRV") controller->OnAdIRV(s.word);
        else ADD_FAILURE() << "no entry point for " << format;
        EXPECT_EQ(controller->isFullScreenAdShowing(), s.covered) << s.format << " " << s.word;
    }
    // The last row left the screen uncovered, so the true result can come from this flag alone.
    controller->isShowingAppOpenAd = true;
    EXPECT_TRUE(controller->isFullScreenAdShowing()) << "the app-open ad";
}

TEST_F(AdsControllerState, ARefusedLoadLeavesEveryFormatFreeToLoadLater) {
    startIdle();
    controller->disableAds = true;
    // closed is a state the guard accepts, so what stops the loads below is disableAds and not the
    // guard.
    for (eEventResult* r : {&controller->resultBanner, &controller->resultInt, &controller->resultIntOT,
                            &controller->resultRV, &controller->resultIRV}) {
        *r = eEventResult::closed;
    }
    controller->DoBannerAction();
    controller->DoActionInt();
    controller->DoActionIntOT();
    controller->DoActionRV();
    controller->DoActionIRV();
    // A refused load must fall back to none. If the state stayed at requested, the guard would
    // take the load for one in flight and hold back all later ones.
    for (eEventResult r : {controller->resultBanner, controller->resultInt, controller->resultIntOT,
                           controller->resultRV, controller->resultIRV}) {
        EXPECT_EQ(r, eEventResult::none);
    }
    // The rewarded interstitial is refused when its format is not in use, too, and must still
    // load once it is.
    controller->disableAds = false;
    // Ads are allowed again at this point, so the refusal that follows comes from requestRVI
    // alone.
    controller->requestRVI = false;
    controller->DoActionIRV();
    EXPECT_EQ(controller->resultIRV, eEventResult::none);
    const std::size_t loads = count("LoadRewardedInterstitial");
    controller->requestRVI = true;
    controller->DoActionIRV();
    EXPECT_EQ(controller->resultIRV, eEventResult::requested);
    EXPECT_EQ(count("LoadRewardedInterstitial"), loads + 1);
}

TEST_F(AdsControllerState, ARewardedInterstitialRefusedWhileAdsAreOffLoadsAgainWhenTheyAreAllowed) {
    SimConfig config;
    config.format(Format::RewardedInterstitial).loads = {adsdk::AdError{2, "Network error."}};
    start(config);
    announce(1);
    run(1.0);  // the first load fails; a retry is due 9 s later
    ASSERT_EQ(controller->resultIRV, eEventResult::failedToLoad);
    announce(0);
    // The load failed within the first second, so its retry is due by second 10 at the latest;
    // this run ends at about second 11, past it.
    run(10.0);  // the retry runs while ads are off and is refused
    EXPECT_EQ(controller->resultIRV, eEventResult::none);
    EXPECT_EQ(count("LoadRewardedInterstitial"), 1u);
    announce(1);
    // The load starts within the announcement itself, with no frame in between, which works
    // because the refused retry left none behind.
    EXPECT_EQ(count("LoadRewardedInterstitial"), 2u);
}

TEST_F(AdsControllerState, AFailedLoadIsRetriedAfterItsFormatsDelay) {
    struct Case {
        Format format;
        const char* loadCall;
        // The two interstitial rows share one call name, so the ad unit is what tells their loads
        // apart.
        const std::string* unit;
        double delay;
        // Empty where the start of the ads already requests the format; the banner needs a first
        // show request to load at all.
        std::function<void(GoogleAdMobController&)> firstLoad;
    };
    using C = GoogleAdMobController;
    const Case cases[] = {
        {Format::Banner, "LoadBanner", &C::android_Banner_Id, 12.0, [](C& c) { c.ShowBanner(); }},
        {Format::Interstitial, "LoadInterstitial", &C::android_Interstitial_Id, 12.0, {}},
        {Format::Interstitial, "LoadInterstitial", &C::android_Interstitial_Id_Only_Text, 12.0, {}},
        {Format::Rewarded, "LoadRewarded", &C::android_Rewarded_Id, 5.0, {}},
        {Format::RewardedInterstitial, "LoadRewardedInterstitial", &C::android_Rewarded_Interstitial_Id, 9.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.unit);
        SimConfig config;
        // The text-only interstitial loads after the interstitial: its failure is the second one.
        if (c.unit == &C::android_Interstitial_Id_Only_Text) {
            // The empty first entry lets the ordinary interstitial load succeed, so the error
            // falls to the text-only one.
            config.format(c.format).loads = {std::nullopt, adsdk::AdError{3, "No fill."}};
        } else {
            config.format(c.format).loads = {adsdk::AdError{3, "No fill."}};
        }
        config.format(c.format).latency = 0.5;
        start(config);
        announce(1);
        if (c.firstLoad) c.firstLoad(*controller);
        // With a failure at about 0.5 s and a delay of at most 12 s, the retry comes by about 12.5
        // s. The rest of the 30 s shows that no third load follows a retry that succeeds.
        run(30.0);
        const auto loads = linesFor(c.loadCall, *c.unit);
        ASSERT_EQ(loads.size(), 2u);
        const auto failures = lines("OnAdFailedToLoad");
        ASSERT_GE(failures.size(), 1u);
        // Each row scripts a single error, so the first failure in the trace is the one that set
        // off the retry.
        const double failedAt = failures[0]["t"].get<double>();
        // Game time advances in frames, so the retry may land up to one step of 1/60 s away from
        // the exact delay.
        EXPECT_NEAR(loads[1]["t"].get<double>() - failedAt, c.delay, kStep);
        // The next row calls start() again and needs a new clock and trace, so both are torn down
        // here, the world before the network its ad objects use.
        world.reset();
        network.reset();
    }
}

TEST_F(AdsControllerState, ASecondFailureReplacesThePendingRetry) {
    startIdle();
    ASSERT_EQ(interstitialLoads(), 1u);
    controller->OnAdInt("FailedToLoad");
    const double first = now();
    run(5.0);
    controller->OnAdInt("FailedToLoad");
    const double second = now();
    // The first retry would be due 12 s after the first failure. The second failure comes 5 s
    // after the first and moves the due time to 17 s, so at 12.5 s nothing may have loaded.
    runTo(first + 12.5);
    EXPECT_EQ(interstitialLoads(), 1u) << "the retry of the first failure was replaced";
    // Stopping two frames short of the due time and then two frames past it pins the retry to 12 s
    // after the second failure, with room for frame rounding.
    runTo(second + 12.0 - 2 * kStep);
    EXPECT_EQ(interstitialLoads(), 1u);
    runTo(second + 12.0 + 2 * kStep);
    EXPECT_EQ(interstitialLoads(), 2u);
    run(30.0);
    EXPECT_EQ(interstitialLoads(), 2u) << "one retry, not one per failure";
}

}  // namespace
}  // namespace adstest
