// The request front: one instance for the whole run, forwarding to the hub of the current scene.
#include "ads/pluginmanager.h"

#include "ads/admobhandler_harlow.h"
#include "engine_api/object.h"
#include "engine_api/world.h"

void PluginManager::awake() {
    if (Instance) {
        world().destroy(*this);
        return;
    }
    Instance = this;
    world().dontDestroyOnLoad(object());
}

void PluginManager::RequestInterstitial() { isInterstitialRequest = true; }

void PluginManager::RequestRewardedVideo() { isRewardedRequest = true; }

void PluginManager::ShowInterstitial() {
    if (AdmobHandler_Harlow* hub = AdmobHandler_Harlow::Instance.get()) hub->ShowInterstialAd();
}

void PluginManager::ShowRewardedVideo(Placement placement) {
    if (AdmobHandler_Harlow* hub = AdmobHandler_Harlow::Instance.get()) hub->ShowRewardedVideo(placement);
}
