// The app-open ad: loaded at the start of the ads, shown on a resume (never on the pause) or by
// request, discarded after one showing; a second request before the presentation is reported
// shows nothing more.
#include "ads_world.h"

namespace adstest {
namespace {

class AdsAppOpen : public AdsWorld {
protected:
    void pause() {
        pauses->request(true);
        world->step(kStep);
    }
    void unpause() {
        pauses->request(false);
        world->step(kStep);
    }
    void resume() {
        pause();
        unpause();
    }
};

TEST_F(AdsAppOpen, AResumeShowsTheLoadedAdOnceAndLaterResumesShowNothing) {
    SimConfig config;
    config.format(Format::AppOpen).adSeconds = 2.0;
    start(config);
    resume();  // nothing loaded yet: nothing happens
    EXPECT_EQ(count("ShowAppOpen"), 0u);
    announce(1);
    run(1.0);
    ASSERT_TRUE(OrbelBridge::IsOpenAdAvailable());
    // Going to the background shows nothing, however long the game stays there; coming back does.
    pause();
    run(2.0);
    EXPECT_EQ(count("ShowAppOpen"), 0u) << "shown on the pause";
    EXPECT_TRUE(OrbelBridge::IsOpenAdAvailable());
    unpause();
    EXPECT_EQ(count("ShowAppOpen"), 1u);
    run(0.1);
    EXPECT_TRUE(controller->isShowingAppOpenAd.load());
    EXPECT_FALSE(OrbelBridge::IsOpenAdAvailable());
    EXPECT_TRUE(logged("info", "AppOpenAd presented."));
    EXPECT_TRUE(logged("info", "AppOpenAd recorded an impression."));
    resume();  // while it is on screen
    EXPECT_EQ(count("ShowAppOpen"), 1u);
    run(3.0);
    EXPECT_FALSE(controller->isShowingAppOpenAd.load());
    EXPECT_TRUE(logged("info", "AppOpenAd dismissed."));
    EXPECT_EQ(count("DestroyAppOpen"), 1u);
    EXPECT_EQ(controller->appOpenAd, nullptr);
    resume();
    run(1.0);
    EXPECT_EQ(count("ShowAppOpen"), 1u);
    EXPECT_FALSE(OrbelBridge::IsOpenAdAvailable());
}

TEST_F(AdsAppOpen, ASecondRequestBeforeThePresentationIsReportedDoesNotShowTheAdAgain) {
    start();
    announce(1);
    run(1.0);
    OrbelBridge::ShowOpenAd();
    OrbelBridge::ShowOpenAd();  // the presentation has not been reported yet
    controller->ShowAppOpenAd();
    run(10.0);
    EXPECT_EQ(count("ShowAppOpen"), 1u);
    EXPECT_EQ(count("OnAdFailedToPresentFullScreenContent"), 0u);
    EXPECT_EQ(count("OnAdDidDismissFullScreenContent"), 1u);
    EXPECT_EQ(count("DestroyAppOpen"), 1u);
    const auto logLines = world->trace().linesOf("log");
    EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(),
                            [](const json& l) { return l.value("msg", "") == "AppOpenAd dismissed."; }),
              1);
}

TEST_F(AdsAppOpen, AFailedLoadLeavesNoAdForTheRestOfTheRun) {
    SimConfig config;
    config.format(Format::AppOpen).loads = {adsdk::AdError{3, "No fill."}};
    start(config);
    announce(1);
    run(30.0);
    EXPECT_FALSE(OrbelBridge::IsOpenAdAvailable());
    EXPECT_EQ(count("LoadAppOpen"), 1u) << "no retry";
    announce(1);  // a new start of the ads loads again
    run(1.0);
    EXPECT_TRUE(OrbelBridge::IsOpenAdAvailable());
}

TEST_F(AdsAppOpen, AFailedPresentationDiscardsTheAdSilently) {
    SimConfig config;
    config.format(Format::AppOpen).shows = {adsdk::AdError{0, "Internal error."}};
    start(config);
    announce(1);
    run(1.0);
    OrbelBridge::ShowOpenAd();
    run(0.5);
    EXPECT_FALSE(controller->isShowingAppOpenAd.load());
    EXPECT_EQ(controller->appOpenAd, nullptr);
    EXPECT_EQ(count("DestroyAppOpen"), 1u);
    EXPECT_FALSE(logged("info", "AppOpenAd dismissed."));
    EXPECT_FALSE(logged("info", "AppOpenAd presented."));
}

TEST_F(AdsAppOpen, WithAdsForbiddenNothingLoads) {
    start();
    announce(0);
    resume();
    EXPECT_EQ(count("LoadAppOpen"), 0u);
    EXPECT_FALSE(OrbelBridge::IsOpenAdAvailable());
}

TEST_F(AdsAppOpen, TheInspectorOpensAndItsCloseChangesNothing) {
    SimConfig config;
    config.inspector.closeAfter = 1.0;
    start(config);
    announce(1);
    run(1.0);
    const eEventResult before = controller->resultInt;
    controller->OpenAdInspector();
    EXPECT_TRUE(network->view().inspectorOpen);
    run(2.0);
    EXPECT_FALSE(network->view().inspectorOpen);
    EXPECT_EQ(count("OnAdInspectorClosed"), 1u);
    EXPECT_EQ(controller->resultInt, before);
}

}  // namespace
}  // namespace adstest
