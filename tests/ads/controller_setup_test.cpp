// The controller's start: the ads-on/off decision on every settings notification, the SDK
// configuration and start-up, the formats requested at start, and Google's test units.
#include "ads_world.h"

namespace adstest {
namespace {

class AdsControllerSetup : public AdsWorld {};

// The trace of ad calls is checked twice: after two idle seconds, which would reveal a delayed
// start, and after explicit requests, which would reveal a path that skips the ads-off decision.
TEST_F(AdsControllerSetup, AdsVisibilityZeroMakesNoSdkCallAtAll) {
    start();
    announce(0);
    run(2.0);
    EXPECT_TRUE(controller->disableAds);
    EXPECT_TRUE(OrbelBridge::IsAdsDisable());
    EXPECT_TRUE(adsLines().empty());
    controller->ShowBanner();
    OrbelBridge::ShowInterstitialAd();
    OrbelBridge::ShowRewardedVideo([] {});
    EXPECT_TRUE(adsLines().empty()) << "with ads off, requests reach no SDK call";
    EXPECT_FALSE(OrbelBridge::IsRewardAdsAvaialble());
    EXPECT_FALSE(OrbelBridge::IsOpenAdAvailable());
}

// Each row starts a controller with its own application version and announces a record that allows
// ads, so the version comparison alone decides. For 1.2 against 1.1,1.2 the strings differ and ads
// stay on; for 1.2 against 1.2 they are equal and ads go off.
TEST_F(AdsControllerSetup, TheVersionInTheRecordTurnsAdsOffOnlyOnAnExactMatch) {
    struct Case {
        const char* version;
        const char* disableAdsVersions;
        bool adsOn;
    };
    // Whole strings only: neither side's beginning or end, nor one entry of a list, is a match.
    const Case cases[] = {
        {"1.2", "1.2", false},    {"1.2", "1.2.0", true}, {"1.2", " 1.2", true}, {"1.2", "1.1,1.2", true},
        {"1.2", "", true},        {"1.2", "1.2 ", true},  {"1.2", "1", true},    {"1.2", "1.", true},
        {"1.2", ".2", true},      {"1.2.0", "1.2", true}, {"1.2.0", "2.0", true}, {"1.2.0", "1.2.0", false},
        {"2.0.0-beta", "2.0.0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " / " + c.disableAdsVersions);
        start({}, {}, c.version);
        announce(1, 0, c.disableAdsVersions);
        EXPECT_EQ(controller->disableAds, !c.adsOn);
        EXPECT_EQ(count("Initialize"), c.adsOn ? 1u : 0u);
        // Both are dropped before the next row starts, so that no Initialize call is carried over
        // into that row's count.
        world.reset();
        network.reset();
    }
}

TEST_F(AdsControllerSetup, AFailedFetchDecidesOnTheRecordInForceLikeASuccess) {
    start();
    // The last argument is the fetch error. The record still says visibility 1, so ads start as
    // they would after a successful fetch, and the error text ends up in the log line.
    announce(1, 0, "", "Cannot connect to the studio server");
    EXPECT_FALSE(controller->disableAds);
    EXPECT_EQ(count("Initialize"), 1u);
    EXPECT_TRUE(logged("info", "Server Call Back Cannot connect to the studio server"));
}

// The order is part of the contract: the request configuration is set before Initialize, and the
// loads follow it. Interstitial calls appear twice because the ordinary one comes first and the
// text-only one comes after the rewarded interstitial. Other tests rely on that order when they
// pick a load by index.
TEST_F(AdsControllerSetup, StartConfiguresTheSdkThenRequestsTheFullScreenFormatsInOrder) {
    start();
    announce(1);
    std::vector<std::string> calls;
    for (const json& line : adsLines()) {
        // Trace lines without a call entry are passed over, leaving the sequence of SDK calls.
        if (line.contains("call")) calls.push_back(line["call"]);
    }
    const std::vector<std::string> expected = {
        "SetiOSAppPauseOnBackground", "SetRequestConfiguration", "Initialize",   "CreateInterstitial",
        "LoadInterstitial",           "CreateRewarded",          "LoadRewarded", "LoadRewardedInterstitial",
        "CreateInterstitial",         "LoadInterstitial",        "LoadAppOpen",
    };
    EXPECT_EQ(calls, expected);
    const json configuration = lines("SetRequestConfiguration").at(0);
    EXPECT_EQ(configuration["tagForChildDirectedTreatment"], "unspecified");
    EXPECT_EQ(configuration["testDeviceIds"], json({"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"}));
    EXPECT_EQ(lines("SetiOSAppPauseOnBackground").at(0)["pause"], true);
    for (const char* load : {"LoadInterstitial", "LoadRewarded", "LoadRewardedInterstitial", "LoadAppOpen"}) {
        EXPECT_EQ(lines(load).at(0)["keywords"], json({"casual-runner-game"})) << load;
    }
    EXPECT_EQ(lines("LoadAppOpen").at(0)["orientation"], "portrait");
    EXPECT_EQ(count("CreateBannerView"), 0u) << "the banner loads on its first show request";
}

// Two of the three adapters are ready, so two mediation starts are expected; the one that is not
// ready leaves a log line and nothing else.
TEST_F(AdsControllerSetup, EveryReadyAdapterStartsTheMediationAdapterOnTheMainThread) {
    SimConfig config;
    config.adapters = {{"AdapterA", {adsdk::AdapterState::Ready, "", 0}},
                       {"AdapterB", {adsdk::AdapterState::NotReady, "timeout", 0}},
                       {"AdapterC", {adsdk::AdapterState::Ready, "", 0}}};
    start(config);
    announce(1);
    run(1.0);
    EXPECT_TRUE(logged("info", "Adapter: AdapterA is initialized. Plus APPLOVIN"));
    EXPECT_TRUE(logged("info", "Adapter: AdapterB not ready."));
    EXPECT_TRUE(logged("info", "Adapter: AdapterC is initialized. Plus APPLOVIN"));
    const auto adapterCalls = lines("InitializeMediationAdapter");
    ASSERT_EQ(adapterCalls.size(), 2u);
    // The network name handed over is fixed and does not follow the adapter's own name.
    EXPECT_EQ(adapterCalls[0]["network"], "AppLovin");
}

TEST_F(AdsControllerSetup, FormatsNotInUseAreNotRequestedAtStart) {
    // The flags are changed in the setup callback, before the settings notification, because the
    // formats to request are chosen when that notification arrives.
    start({}, [](GoogleAdMobController& c) {
        c.requestRVI = false;
        c.requestOnlyText = false;
    });
    announce(1);
    run(2.0);
    EXPECT_EQ(count("LoadRewardedInterstitial"), 0u);
    EXPECT_EQ(count("LoadInterstitial"), 1u);
    EXPECT_EQ(controller->resultIntOT, eEventResult::none);
    // Asking for the unused format directly is refused as well. The state has to return to none,
    // since requested would block a later load although no load is running.
    controller->DoActionIntOT();
    EXPECT_EQ(controller->resultIntOT, eEventResult::none);
    EXPECT_EQ(count("LoadInterstitial"), 1u);
}

// By the second notification the loads have finished, so the guarded formats are in the loaded
// state and are not requested again. The app-open ad has no such guard and goes from one load to
// two.
TEST_F(AdsControllerSetup, ASecondAllowingNotificationStartsTheSdkAgainButReRequestsOnlyTheAppOpenAd) {
    start();
    announce(1);
    run(2.0);
    announce(1);
    run(2.0);
    EXPECT_EQ(count("Initialize"), 2u);
    EXPECT_EQ(count("LoadInterstitial"), 2u);  // the interstitial and the text-only one, once each
    EXPECT_EQ(count("LoadRewarded"), 1u);
    EXPECT_EQ(count("LoadRewardedInterstitial"), 1u);
    EXPECT_EQ(count("LoadAppOpen"), 2u);
}

TEST_F(AdsControllerSetup, AForbiddingNotificationAfterAStartKeepsLoadedAdsButStopsLoads) {
    start();
    announce(1);
    run(2.0);
    ASSERT_EQ(controller->resultInt, eEventResult::loaded);
    announce(0);
    EXPECT_TRUE(controller->disableAds);
    EXPECT_NE(controller->interstitialAd, nullptr);
    // Closed would normally lead straight to a new load. With ads off the load is refused and the
    // state ends as none, so the count stays at the two interstitial loads made at the start.
    controller->OnAdInt("Closed");
    EXPECT_EQ(controller->resultInt, eEventResult::none);
    EXPECT_EQ(count("LoadInterstitial"), 2u);
}

TEST_F(AdsControllerSetup, TestModeUsesGoogleTestUnitsForFourFormatsOnly) {
    start({}, [](GoogleAdMobController& c) { c.useTestAds = true; });
    announce(1);
    // The banner is not loaded at the start, so its unit would not appear in the trace without
    // this request.
    controller->ShowBanner();
    // Reads the first line of a call, which is enough for calls made once; the two interstitial
    // loads are told apart by index.
    const auto unitOf = [this](const char* call) { return lines(call).at(0)["unit"].get<std::string>(); };
    EXPECT_EQ(unitOf("CreateBannerView"), "ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(lines("LoadInterstitial").at(0)["unit"], "ca-app-pub-3940256099942544/1033173712");
    EXPECT_EQ(unitOf("LoadRewarded"), "ca-app-pub-3940256099942544/5224354917");
    EXPECT_EQ(unitOf("LoadAppOpen"), "ca-app-pub-3940256099942544/3419835294");
    // The text-only interstitial and the rewarded interstitial keep the configured units.
    EXPECT_EQ(lines("LoadInterstitial").at(1)["unit"], "ca-app-pub-0000000000000000/0000000003");
    EXPECT_EQ(unitOf("LoadRewardedInterstitial"), "ca-app-pub-0000000000000000/0000000004");
}

TEST_F(AdsControllerSetup, UnitIdsAndTheKeywordComeFromTheSettings) {
    engine::Settings probe(GoogleAdMobController::defaultSettings());
    for (const auto& [key, value] : probe.all().items()) {
        // The match is on the capitalised Id. The test device id matches too but is not an ad
        // identifier, so it is left out.
        if (key.find("Id") == std::string::npos || key == "ads.testDeviceId") continue;
        const std::string id = value.get<std::string>();
        // "ca-app-pub-", sixteen digits, then "~" (application) or "/" (unit) and ten digits.
        ASSERT_EQ(id.size(), 38u) << key;
        EXPECT_EQ(id.substr(0, 11), "ca-app-pub-") << key;
        // Position 27 follows the 11-character prefix and sixteen digits; adding the separator and
        // ten digits gives the length of 38 required above.
        EXPECT_EQ(id[27], key.find("appId") != std::string::npos ? '~' : '/') << key;
    }
    // The overrides must be in place before start(), which builds the controller from the
    // settings.
    settingsOverrides = {{"ads.android.interstitialId", "ca-app-pub-1111111111111111/2222222222"},
                         {"ads.requestKeyword", "weigh-in-game"}};
    start();
    announce(1);
    const auto loads = lines("LoadInterstitial");
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.front()["unit"], "ca-app-pub-1111111111111111/2222222222");
    EXPECT_EQ(loads.front()["keywords"], json({"weigh-in-game"}));
}

}  // namespace
}  // namespace adstest
