// UIMANAGER's requests to the ad layer: interstitial and rewarded requests when play starts, the
// banner, the interstitial after a level screen and the rewarded ad of the special-item offer.
// Without the request front or the hub in the scene, a request does nothing.
#include "shell/uimanager.h"

#include "ads/admobhandler_harlow.h"
#include "ads/pluginmanager.h"

void UIMANAGER::requestAds() {
    if (PluginManager* ads = PluginManager::Instance.get()) {
        ads->RequestInterstitial();
        ads->RequestRewardedVideo();
    }
}

void UIMANAGER::showBanner() {
    if (AdmobHandler_Harlow* hub = AdmobHandler_Harlow::Instance.get()) hub->ShowBannerView();
}

void UIMANAGER::showInterstitial() {
    if (PluginManager* ads = PluginManager::Instance.get()) ads->ShowInterstitial();
}

void UIMANAGER::showRewardedBreakIt() {
    if (PluginManager* ads = PluginManager::Instance.get()) ads->ShowRewardedVideo(Placement::BreakIt);
}
