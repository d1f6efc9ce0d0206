// The game's ad hub: interstitial and banner requests through the facade, the rewarded request
// with the game's reward action, and the hub's own banners.
#include "ads/admobhandler_harlow.h"

#include "ads/orbelbridge.h"
#include "game/mainmanager.h"
#include "game/specialfood.h"
#include "shell/uimanager.h"
#include "engine_api/log.h"
#include "engine_api/world.h"

void AdmobHandler_Harlow::awake() { Instance = this; }

void AdmobHandler_Harlow::ShowInterstialAd() { OrbelBridge::ShowInterstitialAd(); }

void AdmobHandler_Harlow::ShowRewardedVideo(Placement placement) {
    Placement_ = placement;
    engine::Ref<AdmobHandler_Harlow> self(this);
    OrbelBridge::ShowRewardedVideo([self] {
        if (AdmobHandler_Harlow* hub = self.get()) hub->OnUserEarnedReward();
    });
}

void AdmobHandler_Harlow::OnUserEarnedReward() {
    world().log().error("OnUserEarnedReward");
    if (Placement_ != Placement::BreakIt) return;
    // The offer is answered: take it off the screen, or a "No thanks" tap during the glass
    // animation would complete the level a second time and skip the next one.
    if (UIMANAGER* screens = UIMANAGER::inst.get())
        if (engine::Object* offer = screens->spclitem.get()) offer->setActive(false);
    // Both belong to the game scene; a reward arriving without them changes nothing.
    if (Mainmanager* level = Mainmanager::inst.get()) level->playbutton();
    if (specialfood* display = specialfood::inst.get()) display->openglass();
}

void AdmobHandler_Harlow::ShowBannerView() { OrbelBridge::ShowBanner(); }

void AdmobHandler_Harlow::HideBannerView() { OrbelBridge::HideBanner(); }

void AdmobHandler_Harlow::ShowMiniBannerView() { showOwnBanner(MiniBannerView, adsdk::AdSize::banner()); }

void AdmobHandler_Harlow::HideMiniBannerView() {
    if (MiniBannerView) MiniBannerView->hide();
}

void AdmobHandler_Harlow::ShowAdaptiveBannerView() {
    showOwnBanner(AdaptiveBannerView,
                  adsdk::AdSize::anchoredAdaptive(adsdk::AdOrientation::Current, adsdk::AdSize::kFullWidth));
}

void AdmobHandler_Harlow::showOwnBanner(std::unique_ptr<adsdk::BannerView>& view, const adsdk::AdSize& size) {
    if (view) {
        view->show();
        return;
    }
    adsdk::MobileAds* ads = world().service<adsdk::MobileAds>();
    if (ads == nullptr) return;
    view = ads->createBannerView(BannerAdId, size, adsdk::AdPosition::Bottom);
    view->loadAd(adsdk::AdRequest{});
}

void AdmobHandler_Harlow::HideAdaptiveBannerView() {
    if (AdaptiveBannerView) AdaptiveBannerView->hide();
}
