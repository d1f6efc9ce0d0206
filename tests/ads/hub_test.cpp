// The game's ad hub and its request front: the rewarded placement and its reward action, the
// interstitial request under the facade's delay and from both level-end screens, the one
// persistent request front, and the hub's own banners.
#include "ads_world.h"
#include "game/mainmanager.h"
#include "game/specialfood.h"
#include "engine_api/audio.h"
#include "engine_api/ui_graphics.h"
#include "shell/uimanager.h"

namespace adstest {
namespace {

// The plugin and hub pointers are borrowed from objects the world owns. The scene builders fill
// them, so loading a scene again points them at the newer components.
class AdsHub : public AdsWorld {
protected:
    // Announces no settings, so a test must call announce() itself before the controller's ads
    // load; startLevel() does that and runs one second as well.
    void startHub(SimConfig config = {}) {
        start(std::move(config));
        world->registerScene(2, "game", [this](engine::World& w) {
            engine::Object& front = w.createObject("PluginManager");
            plugin = &front.addComponent<PluginManager>();
            hub = &w.createObject("AdmobHandler").addComponent<AdmobHandler_Harlow>();
            hub->BannerAdId = "ca-app-pub-0000000000000000/0000000099";
        });
        world->loadSceneNow(2);
    }

    /// The hub's scene with the two level components the BreakIt reward acts on: the level
    /// manager with its button sound and the special-food display.
    void startLevel(SimConfig config) {
        start(std::move(config));
        world->registerScene(3, "level", [this](engine::World& w) {
            plugin = &w.createObject("PluginManager").addComponent<PluginManager>();
            hub = &w.createObject("AdmobHandler").addComponent<AdmobHandler_Harlow>();
            engine::Object& level = w.createObject("Mainmanager");
            auto& manager = level.addComponent<Mainmanager>();
            manager.AS = &w.createObject("AS", &level).addComponent<engine::AudioSource>();
            // 800 silent samples at 8000 per second make a clip of 0.1 s; its name is what
            // buttonSounds() looks for in the trace.
            manager.buttonsound = engine::AudioClip::fromFloat("buttonsound", 1, 8000, std::vector<float>(800, 0.0f));
            engine::Object& display = w.createObject("display");
            auto& glass = display.addComponent<specialfood>();
            glass.glass = &w.createObject("glass", &display);
            glass.tt = &w.createObject("tt", &display).addComponent<engine::ui::Text3D>();
        });
        world->loadSceneNow(3);
        announce(1);
        run(1.0);
    }

    // Counts the starts recorded in the "sound" trace, so a reward that ran twice would show as 2.
    std::size_t buttonSounds() const {
        std::size_t n = 0;
        for (const json& line : world->trace().linesOf("sound")) n += line.value("clip", "") == "buttonsound" ? 1 : 0;
        return n;
    }

    PluginManager* plugin = nullptr;
    AdmobHandler_Harlow* hub = nullptr;
};

TEST_F(AdsHub, AWatchedBreakItAdPlaysTheButtonAndOpensTheNextGlassStepOnce) {
    SimConfig config;
    config.format(Format::Rewarded).adSeconds = 3.0;
    startLevel(config);
    // The default of -1 tells a missing key from a stored one: reading 0 means the level has
    // already written SF.
    ASSERT_EQ(world->prefs().getInt("SF", -1), 0);
    PluginManager::Instance->ShowRewardedVideo(Placement::BreakIt);
    // The ad lasts 3 s. After 2 s it is still counting down, and the 5 s that follow take it past
    // its end and through the reward.
    run(2.0);
    EXPECT_EQ(world->prefs().getInt("SF", -1), 0) << "nothing before the countdown ends";
    run(5.0);
    EXPECT_EQ(world->prefs().getInt("SF", -1), 1);
    EXPECT_EQ(buttonSounds(), 1u);
}

TEST_F(AdsHub, ABreakItAdClosedEarlyLeavesTheGlassAsItWas) {
    SimConfig config;
    // The simulated player leaves before the reward is earned, so the 10 s below cover the whole
    // showing and still must not change SF or play the button.
    config.format(Format::Rewarded).player = PlayerAction::CloseEarly;
    startLevel(config);
    PluginManager::Instance->ShowRewardedVideo(Placement::BreakIt);
    run(10.0);
    EXPECT_EQ(world->prefs().getInt("SF", -1), 0);
    EXPECT_EQ(buttonSounds(), 0u);
}

TEST_F(AdsHub, AWatchedBreakItAdRunsTheHubsRewardOnce) {
    SimConfig config;
    config.format(Format::Rewarded).adSeconds = 3.0;
    startHub(config);
    announce(1);
    run(1.0);
    PluginManager::Instance->ShowRewardedVideo(Placement::BreakIt);
    // The placement is recorded as soon as the request is made, before the ad has finished, so the
    // reward can later act on it.
    EXPECT_EQ(hub->placement(), Placement::BreakIt);
    run(6.0);
    const auto logs = world->trace().linesOf("log");
    // This scene has no level components, so the reward is seen through the error-level log entry
    // it writes. The entries are counted because logged() would not notice a second one.
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                            [](const json& l) { return l["level"] == "error" && l["msg"] == "OnUserEarnedReward"; }),
              1);
}

TEST_F(AdsHub, ABreakItAdClosedEarlyRewardsNothing) {
    SimConfig config;
    config.format(Format::Rewarded).player = PlayerAction::CloseEarly;
    startHub(config);
    announce(1);
    run(1.0);
    PluginManager::Instance->ShowRewardedVideo(Placement::BreakIt);
    run(10.0);
    EXPECT_FALSE(logged("error", "OnUserEarnedReward"));
}

TEST_F(AdsHub, ASecondLevelEndInsideTheDelayIsRefused) {
    startHub();
    // The first attempt, at about 1 s, passes whatever the delay. The second comes 10 s later,
    // inside the 30 s, so it neither shows an ad nor raises firstAdCount.
    announce(1, 30);
    run(1.0);
    PluginManager::Instance->ShowInterstitial();
    run(10.0);
    PluginManager::Instance->ShowInterstitial();
    EXPECT_EQ(OrbelBridge::firstAdCount, 1);
    EXPECT_EQ(count("ShowInterstitial"), 1u);
}

// Both level-end screens make an interstitial attempt through the request front: the level-fail
// screen as much as the level-complete one.
TEST_F(AdsHub, BothLevelEndScreensAskForAnInterstitial) {
    SimConfig config;
    config.format(Format::Interstitial).adSeconds = 2.0;
    startLevel(config);  // no delay between attempts
    engine::Object& screensObject = world->createObject("UIMANAGER");
    auto& screens = screensObject.addComponent<UIMANAGER>();
    // The screens start inactive, so activeSelf() turning true proves that the call under test
    // opened them.
    auto hiddenScreen = [&](const char* name) -> engine::Object* {
        engine::Object& screen = world->createObject(name, &screensObject);
        screen.setActive(false);
        return &screen;
    };
    screens.levelfail = hiddenScreen("levelfail");
    screens.levelcomplete = hiddenScreen("levelcomplete");
    screens.Hud = hiddenScreen("Hud");
    run(0.1);

    screens.showLF();
    EXPECT_TRUE(screens.levelfail->activeSelf());
    EXPECT_EQ(OrbelBridge::firstAdCount, 1);
    EXPECT_EQ(count("ShowInterstitial"), 1u) << "the level-fail screen shows the loaded interstitial";
    // The ad lasts 2 s, which leaves about 8 s for the replacement to load. Without this wait the
    // second attempt could be counted but have nothing to show.
    run(10.0);  // that ad closes and the next one loads

    screens.showLC();
    EXPECT_TRUE(screens.levelcomplete->activeSelf());
    EXPECT_EQ(OrbelBridge::firstAdCount, 2);
    EXPECT_EQ(count("ShowInterstitial"), 2u);
}

TEST_F(AdsHub, ALaterRequestFrontRemovesItselfAndTheFirstStays) {
    startHub();
    engine::Ref<PluginManager> first = PluginManager::Instance;  // a Ref: the same instance, not the same address
    ASSERT_EQ(first.get(), plugin);
    // The builder runs again and overwrites plugin and hub, which is why the first front was kept
    // in its own Ref; from here on hub means the newer one.
    world->loadSceneNow(2);  // the game scene again, with a new request front and hub
    // Gives the surplus front a few frames to go before the instances are counted.
    run(0.1);
    EXPECT_EQ(PluginManager::Instance, first);
    EXPECT_EQ(world->findObjectsOfType<PluginManager>().size(), 1u);
    EXPECT_EQ(AdmobHandler_Harlow::Instance.get(), hub) << "a later hub replaces the earlier one";
    first->RequestInterstitial();
    first->RequestRewardedVideo();
    EXPECT_TRUE(first->isInterstitialRequest);
    EXPECT_TRUE(first->isRewardedRequest);
}

TEST_F(AdsHub, WithoutAHubTheFrontDoesNothing) {
    startHub();
    announce(1);
    // Only the hub goes; the request front stays, so the calls below reach it and find no hub to
    // pass them to.
    world->destroyImmediate(*world->find("AdmobHandler"));
    PluginManager::Instance->ShowInterstitial();
    PluginManager::Instance->ShowRewardedVideo(Placement::BreakIt);
    // An attempt that reached the facade would be counted even with nothing loaded, and a rewarded
    // request would fill the callback slot even without a controller. Both being untouched shows
    // that the front stopped the calls.
    EXPECT_EQ(OrbelBridge::firstAdCount, 0);
    EXPECT_FALSE(OrbelBridge::callBack);
}

TEST_F(AdsHub, TheMiniBannerIsCreatedOnceWithAPlainRequestAndOnlyHidden) {
    startHub();
    // No settings are announced in this test, yet the banner loads: the hub's banners do not wait
    // for the controller to start the ads. The two calls together give one view, one load and one
    // show.
    hub->ShowMiniBannerView();
    hub->ShowMiniBannerView();
    EXPECT_EQ(count("CreateBannerView"), 1u);
    const auto load = lines("LoadBanner");
    ASSERT_EQ(load.size(), 1u);
    EXPECT_EQ(load[0]["unit"], "ca-app-pub-0000000000000000/0000000099");
    EXPECT_TRUE(load[0]["keywords"].empty()) << "the hub's banners use a plain request";
    EXPECT_EQ(count("ShowBanner"), 1u);
    hub->HideMiniBannerView();
    // Hiding keeps the view alive, so the mini banner still exists when the adaptive one is
    // created next.
    EXPECT_EQ(count("HideBanner"), 1u);
    EXPECT_EQ(count("DestroyBanner"), 0u);

    hub->ShowAdaptiveBannerView();
    const auto created = lines("CreateBannerView");
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[1]["size"]["kind"], "anchoredAdaptive");
    EXPECT_EQ(created[1]["size"]["width"], "full");
    // Lets the adaptive banner finish loading before its width is read from the network's view.
    run(1.0);
    // Searches all the banners for one as wide as the screen, because the mini banner was never
    // destroyed and the adaptive one's place in the list is not assumed.
    bool fullWidth = false;
    for (const auto& banner : network->view().banners)
        fullWidth = fullWidth || banner.width == network->view().screenWidth;
    EXPECT_TRUE(fullWidth);
}

}  // namespace
}  // namespace adstest
