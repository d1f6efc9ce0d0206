// UIMANAGER's requests to the ad layer: interstitial and rewarded requests when play starts, the
// banner, the interstitial after a level screen and the rewarded ad of the special-item offer.
// Until the ad layer is part of the build these are quiet: no ad is ever shown.
#include "shell/uimanager.h"

void UIMANAGER::requestAds() {
    // PluginManager.Instance: RequestInterstitial(), then RequestRewardedVideo().
}

void UIMANAGER::showBanner() {
    // AdmobHandler_Harlow.ShowBannerView().
}

void UIMANAGER::showInterstitial() {
    // PluginManager.Instance.ShowInterstitial().
}

void UIMANAGER::showRewardedBreakIt() {
    // PluginManager.Instance.ShowRewardedVideo(Placement::BreakIt).
}
