// The controller's banner: the first show request loads it, the next one shows it, a destroy
// makes the next request load a new one, and a click-through replaces it at the usual position.
#include "ads_world.h"

namespace adstest {
namespace {

class AdsBanner : public AdsWorld {};

// Three show requests meet the banner in three states. The first finds nothing and starts a load,
// so nothing is visible yet. The second comes while that load is in flight and must not start
// another. The third, after the simulated second has let the load finish, presents the banner.
TEST_F(AdsBanner, TheFirstShowLoadsAndTheNextOneShows) {
    start({}, [](GoogleAdMobController& c) { c.bannerPos = adsdk::AdPosition::Top; });
    announce(1);
    OrbelBridge::ShowBanner();
    EXPECT_FALSE(OrbelBridge::IsBannerVisible());
    EXPECT_EQ(count("LoadBanner"), 1u);
    EXPECT_EQ(lines("CreateBannerView").at(0)["position"], "top");
    EXPECT_EQ(lines("CreateBannerView").at(0)["size"]["kind"], "fixed");
    OrbelBridge::ShowBanner();  // still loading: nothing more
    EXPECT_EQ(count("LoadBanner"), 1u);
    run(1.0);
    ASSERT_EQ(controller->resultBanner, eEventResult::loaded);
    OrbelBridge::ShowBanner();
    EXPECT_TRUE(OrbelBridge::IsBannerVisible());
    EXPECT_EQ(count("ShowBanner"), 1u);
    ASSERT_EQ(network->view().banners.size(), 1u);
    // With the position set to top, the banner's y coordinate in the simulated view is 0.
    EXPECT_EQ(network->view().banners[0].y, 0);
}

TEST_F(AdsBanner, HidingDestroysTheBannerAndTheNextShowLoadsANewOne) {
    start();
    announce(1);
    OrbelBridge::ShowBanner();
    run(1.0);
    OrbelBridge::ShowBanner();
    // Hiding is a destroy, not a pause in display: the state falls back to none, from which a
    // later show request has to load again.
    OrbelBridge::HideBanner();
    EXPECT_FALSE(OrbelBridge::IsBannerVisible());
    EXPECT_EQ(controller->resultBanner, eEventResult::none);
    EXPECT_EQ(count("DestroyBanner"), 1u);
    EXPECT_TRUE(network->view().banners.empty());
    OrbelBridge::ShowBanner();
    EXPECT_EQ(count("LoadBanner"), 2u);
    // The second load is still in flight here. Destroying must clear the requested state too; if
    // it stayed, the request guard would turn the next show away and the load count would remain
    // 2.
    controller->DestroyBannerAd();
    controller->ShowBanner();
    EXPECT_EQ(count("LoadBanner"), 3u);
}

TEST_F(AdsBanner, AfterAClickThroughTheReplacementBannerIsPlacedAtTheUsualPosition) {
    SimConfig config;
    // With a manual player the test itself makes the tap and the close, so it can look at the
    // state between them.
    config.format(Format::Banner).player = PlayerAction::Manual;
    start(config, [](GoogleAdMobController& c) { c.bannerPos = adsdk::AdPosition::Bottom; });
    announce(1);
    OrbelBridge::ShowBanner();
    run(1.0);
    // The position passed here moves the banner already loaded and leaves bannerPos at bottom,
    // which is why the replacement is created at the bottom and not at the top left.
    OrbelBridge::ShowBanner(adsdk::AdPosition::TopLeft);
    EXPECT_EQ(lines("SetBannerPosition").at(0)["position"], "topLeft");
    network->bannerTapped(network->view().banners.at(0).adId);
    run(0.1);
    EXPECT_EQ(controller->resultBanner, eEventResult::opening);
    network->closeTapped();
    run(0.1);
    const auto created = lines("CreateBannerView");
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[1]["position"], "bottom");
    // Closing lets a new load start at once, and 0.1 s is too short for it to finish, so the state
    // is requested rather than loaded.
    EXPECT_EQ(controller->resultBanner, eEventResult::requested);
}

// The click-through page covers the game as a full-screen ad does, without being one: from its
// opening until it closes, or until the banner under it is destroyed (which reports nothing more).
TEST_F(AdsBanner, TheClickThroughPageCoversTheGameUntilItClosesOrTheBannerGoes) {
    SimConfig config;
    config.format(Format::Banner).player = PlayerAction::Manual;
    start(config);
    announce(1);
    OrbelBridge::ShowBanner();
    run(1.0);
    OrbelBridge::ShowBanner();
    ASSERT_EQ(network->view().banners.size(), 1u);
    EXPECT_FALSE(controller->isAdCoveringGame());

    network->bannerTapped(network->view().banners.at(0).adId);
    run(0.1);
    EXPECT_TRUE(controller->isAdCoveringGame());
    EXPECT_FALSE(controller->isFullScreenAdShowing()) << "a banner's page is no full-screen ad";
    network->closeTapped();
    run(0.1);
    EXPECT_FALSE(controller->isAdCoveringGame()) << "closed";

    run(1.0);  // the replacement banner loads
    OrbelBridge::ShowBanner();
    ASSERT_EQ(network->view().banners.size(), 1u);
    network->bannerTapped(network->view().banners.at(0).adId);
    run(0.1);
    ASSERT_TRUE(controller->isAdCoveringGame());
    OrbelBridge::HideBanner();
    EXPECT_FALSE(controller->isAdCoveringGame()) << "the banner was destroyed under its page";
}

}  // namespace
}  // namespace adstest
