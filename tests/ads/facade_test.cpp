// The ad facade: forwarding with and without a controller, the minimum delay between
// interstitial attempts, the big-ad / interstitial cycle and the shared reward slot.
#include "ads_world.h"

namespace adstest {
namespace {

class AdsFacade : public AdsWorld {};

TEST_F(AdsFacade, TheDelayComesFromTheSettingsAndAttemptsInsideItAreNotCounted) {
    start();
    announce(1, 30);
    EXPECT_FLOAT_EQ(OrbelBridge::delayInAds, 30.0f);
    runTo(2.0);
    OrbelBridge::ShowInterstitialAd();  // the first attempt passes whatever the delay
    EXPECT_EQ(OrbelBridge::firstAdCount, 1);
    EXPECT_NEAR(OrbelBridge::lastAdsShownedTime, 2.0f, 1e-4);
    runTo(20.0);
    OrbelBridge::ShowInterstitialAd();
    OrbelBridge::ShowInterstialAdOnlyText();
    EXPECT_EQ(OrbelBridge::firstAdCount, 1) << "refused attempts are not counted";
    EXPECT_NEAR(OrbelBridge::lastAdsShownedTime, 2.0f, 1e-4);
    runTo(32.0);
    OrbelBridge::ShowInterstitialAd();  // exactly the delay later
    EXPECT_EQ(OrbelBridge::firstAdCount, 2);
}

TEST_F(AdsFacade, BothInterstitialKindsShareOneClock) {
    start();
    announce(1, 30);
    runTo(40.0);
    OrbelBridge::ShowInterstitialAd();
    EXPECT_EQ(count("ShowInterstitial"), 1u);
    runTo(50.0);
    OrbelBridge::ShowInterstialAdOnlyText();
    EXPECT_EQ(count("ShowInterstitial"), 1u);
    EXPECT_EQ(OrbelBridge::firstAdCount, 1);
}

TEST_F(AdsFacade, AnAttemptWithNothingLoadedCountsAndStartsALoad) {
    SimConfig config;
    config.format(Format::Interstitial).latency = 100.0;
    start(config);
    announce(1, 30);
    controller->OnAdInt("FailedToLoad");  // nothing loaded, a retry pending
    const std::size_t loads = count("LoadInterstitial");
    OrbelBridge::ShowInterstitialAd();
    EXPECT_EQ(OrbelBridge::firstAdCount, 1);
    EXPECT_EQ(count("ShowInterstitial"), 0u);
    EXPECT_EQ(count("LoadInterstitial"), loads + 1);
    run(1.0);
    OrbelBridge::ShowInterstitialAd();
    EXPECT_EQ(OrbelBridge::firstAdCount, 1) << "the empty attempt restarted the delay";
}

TEST_F(AdsFacade, WithoutSettingsEveryAttemptPasses) {
    start();
    announce(1);  // the record in force has no delay
    for (int i = 0; i < 4; ++i) {
        OrbelBridge::ShowInterstitialAd();
        run(0.1);
    }
    EXPECT_EQ(OrbelBridge::firstAdCount, 4);
}

TEST_F(AdsFacade, ShowAdvanceAdAlternatesOneBigAdAndTwoInterstitialAttempts) {
    start();
    announce(1);
    std::vector<int> counted;
    for (int i = 0; i < 6; ++i) {
        OrbelBridge::ShowAdvanceAd();
        counted.push_back(OrbelBridge::firstAdCount);
    }
    // Calls 1 and 4 are the big ad and count nothing; the others are interstitial attempts.
    EXPECT_EQ(counted, (std::vector<int>{0, 1, 2, 2, 3, 4}));
    EXPECT_EQ(OrbelBridge::bigAdCount, 6);
    EXPECT_FALSE(OrbelBridge::IsBigAdVisible());
}

TEST_F(AdsFacade, WithoutAControllerQueriesAnswerFalseAndOnlyTheRewardSlotChanges) {
    start();
    world->destroyImmediate(*world->find("Ads"));
    ASSERT_FALSE(GoogleAdMobController::instance);
    int ran = 0;
    OrbelBridge::ShowRewardedVideo([&] { ++ran; });
    EXPECT_TRUE(OrbelBridge::callBack);
    OrbelBridge::ShowInterstitialAd();
    OrbelBridge::ShowBanner();
    OrbelBridge::HideBanner();
    OrbelBridge::ShowOpenAd();
    EXPECT_EQ(OrbelBridge::firstAdCount, 0);
    EXPECT_FALSE(OrbelBridge::IsBannerVisible());
    EXPECT_FALSE(OrbelBridge::IsRewardAdsAvaialble());
    EXPECT_FALSE(OrbelBridge::IsOpenAdAvailable());
    EXPECT_FALSE(OrbelBridge::IsAdsDisable());
    EXPECT_TRUE(adsLines().empty());
    OrbelBridge::CallBackRewarded();
    EXPECT_EQ(ran, 1);
}

TEST_F(AdsFacade, EveryRewardRunsTheActionOfTheMostRecentRewardedRequest) {
    SimConfig config;
    config.format(Format::Rewarded).adSeconds = 2.0;
    start(config);
    announce(1);
    run(1.0);
    std::vector<std::string> ran;
    OrbelBridge::ShowRewardedVideo([&] { ran.push_back("A"); });
    OrbelBridge::ShowInterstitialRewardedVideo([&] { ran.push_back("B"); });
    // Both requests were made; the rewarded one is on screen, the other could not present.
    run(5.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"B"}));
    OrbelBridge::CallBackIRewarded();  // the slot is never cleared
    EXPECT_EQ(ran, (std::vector<std::string>{"B", "B"}));
}

TEST(AdsFacadePictures, TheSpriteCopyTakesItsSourcesPixelsAndHoldsThemOnce) {
    auto source = engine::Texture::create(2, 1, {{1, 2, 3, 255}, {4, 5, 6, 255}});
    const engine::Rgba8* pixels = source->pixels().data();
    auto sprite = OrbelBridge::ConvertTextureToSprite(*source);
    ASSERT_TRUE(sprite);
    const engine::Texture& copy = *sprite->texture();
    EXPECT_NE(&copy, source.get()) << "a texture of its own";
    EXPECT_EQ(copy.width(), 2);
    EXPECT_EQ(copy.getPixel(1, 0).r, 4);
    EXPECT_EQ(copy.pixels().data(), pixels) << "the pixels moved over, not copied";
    EXPECT_FALSE(source->holdsPixels());

    // A source that keeps its pixels for a reader of its own is copied and keeps them.
    auto kept = engine::Texture::create(2, 1, {{1, 2, 3, 255}, {4, 5, 6, 255}});
    kept->setKeepsPixels(true);
    auto second = OrbelBridge::ConvertTextureToSprite(*kept);
    ASSERT_TRUE(second);
    EXPECT_TRUE(kept->holdsPixels());
    EXPECT_EQ(second->texture()->getPixel(0, 0).b, 3);
}

}  // namespace
}  // namespace adstest
