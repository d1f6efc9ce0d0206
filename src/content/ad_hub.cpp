// The ad objects of the game scene. The request front removes its own later copies, so building
// it with every level is harmless.
#include "content/ad_hub.h"

#include "ads/admobhandler_harlow.h"
#include "ads/googleadmobcontroller.h"
#include "ads/pluginmanager.h"
#include "engine_api/object.h"

namespace content {

void buildAdHub(engine::World& w) {
    w.createObject("PluginManager").addComponent<PluginManager>();
    auto& hub = w.createObject("AdmobHandler_Harlow").addComponent<AdmobHandler_Harlow>();
    const char* bannerKey = GoogleAdMobController::kAndroidBannerIdKey;
    if (w.settings().has(bannerKey)) hub.BannerAdId = w.settings().getString(bannerKey);
}

}  // namespace content
