// The controller's non-rewarded formats: the banner, the interstitial and the text-only
// interstitial, each with its request guard and event entry point.
#include "ads/googleadmobcontroller.h"

namespace {

// Seconds before a failed load of these formats is tried again.
constexpr float kRetrySeconds = 12.0f;

}  // namespace

// --- banner ---

void GoogleAdMobController::ShowBanner() {
    if (bannerView && resultBanner == eEventResult::loaded) {
        isBannerVisible = true;
        bannerView->show();
        return;
    }
    DoBannerAction();
}

void GoogleAdMobController::ShowBanner(adsdk::AdPosition adPosition) {
    if (bannerView && resultBanner == eEventResult::loaded) {
        isBannerVisible = true;
        bannerView->show();
        bannerView->setPosition(adPosition);
        return;
    }
    DoBannerAction();
}

void GoogleAdMobController::DestroyBannerAd() {
    if (!bannerView) return;
    isBannerVisible = false;
    resultBanner = eEventResult::none;
    bannerView->destroy();
}

void GoogleAdMobController::RequestBannerAd() {
    if (disableAds) {
        resultBanner = eEventResult::none;
        return;
    }
    adsdk::MobileAds* ads = sdk();
    if (ads == nullptr) {
        resultBanner = eEventResult::none;
        return;
    }
    if (bannerView) bannerView->destroy();
    bannerView = ads->createBannerView(android_Banner_Id, adsdk::AdSize::banner(), bannerPos);
    bannerView->setEventHandlers({handOver(&GoogleAdMobController::OnAdBanner, "Loaded"),
                                  handOverError(&GoogleAdMobController::OnAdBanner, "FailedToLoad"),
                                  handOver(&GoogleAdMobController::OnAdBanner, "Opening"),
                                  handOver(&GoogleAdMobController::OnAdBanner, "Closed")});
    bannerView->loadAd(CreateAdRequest());
}

void GoogleAdMobController::DoBannerAction() {
    if (claimRequest(resultBanner)) RequestBannerAd();
}

void GoogleAdMobController::OnAdBanner(const std::string& id) {
    if (applyEventWord(id, resultBanner, &GoogleAdMobController::DoBannerAction, kRetrySeconds)) DoBannerAction();
}

// --- interstitial ---

void GoogleAdMobController::RequestAndLoadInterstitialAd() {
    adsdk::MobileAds* ads = disableAds ? nullptr : sdk();
    if (ads == nullptr) {
        resultInt = eEventResult::none;
        return;
    }
    if (interstitialAd) interstitialAd->destroy();
    interstitialAd = ads->createInterstitialAd(android_Interstitial_Id);
    interstitialAd->setEventHandlers({handOver(&GoogleAdMobController::OnAdInt, "Loaded"),
                                      handOverError(&GoogleAdMobController::OnAdInt, "FailedToLoad"),
                                      handOver(&GoogleAdMobController::OnAdInt, "Opening"),
                                      handOver(&GoogleAdMobController::OnAdInt, "Closed"),
                                      {}});
    interstitialAd->loadAd(CreateAdRequest());
}

void GoogleAdMobController::ShowInterstitialAd() {
    if (interstitialAd && interstitialAd->isLoaded()) {
        interstitialAd->show();
        return;
    }
    DoActionInt();
}

void GoogleAdMobController::DestroyInterstitialAd() {
    if (interstitialAd) interstitialAd->destroy();
}

void GoogleAdMobController::DoActionInt() {
    if (claimRequest(resultInt)) RequestAndLoadInterstitialAd();
}

void GoogleAdMobController::OnAdInt(const std::string& id) {
    if (applyEventWord(id, resultInt, &GoogleAdMobController::DoActionInt, kRetrySeconds)) DoActionInt();
}

// --- text-only interstitial ---

void GoogleAdMobController::RequestAndLoadInterstitialAdOnlyText() {
    adsdk::MobileAds* ads = disableAds || !requestOnlyText ? nullptr : sdk();
    if (ads == nullptr) {
        resultIntOT = eEventResult::none;
        return;
    }
    if (interstitalAdOT) interstitalAdOT->destroy();
    interstitalAdOT = ads->createInterstitialAd(android_Interstitial_Id_Only_Text);
    interstitalAdOT->setEventHandlers({handOver(&GoogleAdMobController::OnAdIntOT, "Loaded"),
                                       handOverError(&GoogleAdMobController::OnAdIntOT, "FailedToLoad"),
                                       handOver(&GoogleAdMobController::OnAdIntOT, "Opening"),
                                       handOver(&GoogleAdMobController::OnAdIntOT, "Closed"),
                                       {}});
    interstitalAdOT->loadAd(CreateAdRequest());
}

void GoogleAdMobController::ShowInterstitialAdOnlyText() {
    if (interstitalAdOT && interstitalAdOT->isLoaded()) {
        interstitalAdOT->show();
        return;
    }
    DoActionIntOT();
}

void GoogleAdMobController::DestroyInterstitialAdOnlyText() {
    if (interstitalAdOT) interstitalAdOT->destroy();
}

void GoogleAdMobController::DoActionIntOT() {
    if (claimRequest(resultIntOT)) RequestAndLoadInterstitialAdOnlyText();
}

void GoogleAdMobController::OnAdIntOT(const std::string& id) {
    if (applyEventWord(id, resultIntOT, &GoogleAdMobController::DoActionIntOT, kRetrySeconds)) DoActionIntOT();
}
