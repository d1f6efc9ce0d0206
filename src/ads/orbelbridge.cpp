// The facade's advertising operations: forwarding to the controller, the minimum delay between
// interstitial attempts, the shared reward slot and the big-ad / interstitial alternation.
#include "ads/orbelbridge.h"

#include <nlohmann/json.hpp>

#include "ads/googleadmobcontroller.h"
#include "engine_api/world.h"
#include "promo/orbelsettings.h"

namespace {

// Routes ad requests to the one controller, which is looked up afresh on each call, so without it
// a request does nothing and a question is answered with false. The state is static: both
// interstitial entry points share one clock and counter, and both rewarded ones share the callBack
// slot, which the controller runs later through the CallBack functions. A component instance is
// needed only to read the store addresses and to listen for fetched settings.
constexpr const char* kUrlPlayStoreKey = "ads.urlPlayStore";
constexpr const char* kUrlAppStoreKey = "ads.urlAppStore";

GoogleAdMobController* controller() { return GoogleAdMobController::instance.get(); }

// Without a current world the clock reads 0.
float frameClock() {
    engine::World* world = engine::World::current();
    return world ? static_cast<float>(world->time().time) : 0.0f;
}

void runRewardAction() {
    // A copy: the action may itself make a new rewarded request and replace the slot.
    std::function<void()> action = OrbelBridge::callBack;
    if (action) action();
}

}  // namespace

nlohmann::json OrbelBridge::defaultSettings() {
    return {
        {kUrlPlayStoreKey, "https://play.google.com/store/apps/details?id="},
        {kUrlAppStoreKey, "https://apps.apple.com/in/app/"},
    };
}

void OrbelBridge::resetClassState() {
    const nlohmann::json defaults = defaultSettings();
    urlPlayStore = defaults[kUrlPlayStoreKey].get<std::string>();
    urlAppStore = defaults[kUrlAppStoreKey].get<std::string>();
    lastAdsShownedTime = 0;
    delayInAds = 0;
    firstAdCount = 0;
    callBack = nullptr;
    bigAdCount = 0;
}

void OrbelBridge::awake() {
    const engine::Settings& settings = world().settings();
    // A key that is absent leaves the present prefix in place.
    if (settings.has(kUrlPlayStoreKey)) urlPlayStore = settings.getString(kUrlPlayStoreKey);
    if (settings.has(kUrlAppStoreKey)) urlAppStore = settings.getString(kUrlAppStoreKey);
}

void OrbelBridge::onEnable() {
    settingsListener_ = OrbelSettings::GameSettingsFetchNotifies.join(
        [this](const std::string& msg) { GameSettingsFetchNotifies(msg); });
}

void OrbelBridge::onDisable() {
    // The listener captures `this`, so it must be gone before the component is.
    OrbelSettings::GameSettingsFetchNotifies.leave(settingsListener_);
    settingsListener_ = 0;
}

void OrbelBridge::GameSettingsFetchNotifies(const std::string&) {
    // The record in force always exists, so the delay follows it after every fetch, good or bad.
    delayInAds = static_cast<float>(OrbelSettings::basicSettings.delayInAds);
}

void OrbelBridge::ShowBanner() {
    if (GoogleAdMobController* c = controller()) c->ShowBanner();
}

void OrbelBridge::ShowBanner(adsdk::AdPosition position) {
    if (GoogleAdMobController* c = controller()) c->ShowBanner(position);
}

void OrbelBridge::HideBanner() {
    if (GoogleAdMobController* c = controller()) c->DestroyBannerAd();
}

bool OrbelBridge::IsBannerVisible() {
    GoogleAdMobController* c = controller();
    return c != nullptr && c->isBannerVisible;
}

// The first attempt skips the delay. With delayInAds 30 and a first attempt at 10, one at 25 is
// refused (25 < 40) and one at 40 passes, as 40 < 40 is false. The count and time change only when
// there is a controller, and before `show` runs, so an attempt counts whether or not an ad
// appears.
template <class Show>
void OrbelBridge::interstitialAttempt(Show show) {
    const float now = frameClock();
    if (firstAdCount != 0 && now < lastAdsShownedTime + delayInAds) return;  // too early: not counted
    GoogleAdMobController* c = controller();
    if (c == nullptr) return;
    firstAdCount += 1;
    lastAdsShownedTime = frameClock();
    show(*c);
}

void OrbelBridge::ShowInterstitialAd() {
    interstitialAttempt([](GoogleAdMobController& c) { c.ShowInterstitialAd(); });
}

void OrbelBridge::ShowInterstialAdOnlyText() {
    interstitialAttempt([](GoogleAdMobController& c) { c.ShowInterstitialAdOnlyText(); });
}

void OrbelBridge::ShowRewardedVideo(std::function<void()> rewardAction) {
    // Stored before the show, so the action is in place when the reward comes. The slot is shared
    // with the rewarded interstitial: the latest request of either format wins.
    callBack = std::move(rewardAction);
    if (GoogleAdMobController* c = controller()) c->ShowRewardedAd();
}

void OrbelBridge::ShowInterstitialRewardedVideo(std::function<void()> rewardAction) {
    callBack = std::move(rewardAction);
    if (GoogleAdMobController* c = controller()) c->ShowRewardedInterstitialAd();
}

void OrbelBridge::CallBackRewarded() { runRewardAction(); }

void OrbelBridge::CallBackIRewarded() { runRewardAction(); }

bool OrbelBridge::IsRewardAdsAvaialble() {
    GoogleAdMobController* c = controller();
    return c != nullptr && c->IsRewardAdsAvaialble();
}

bool OrbelBridge::IsOpenAdAvailable() {
    GoogleAdMobController* c = controller();
    return c != nullptr && c->IsOpenAdAvailable();
}

void OrbelBridge::ShowOpenAd() {
    if (GoogleAdMobController* c = controller()) c->ShowAppOpenAd();
}

// False is also the answer without a controller, so it does not prove that an ad can be shown.
bool OrbelBridge::IsAdsDisable() {
    GoogleAdMobController* c = controller();
    return c != nullptr && c->disableAds;
}

void OrbelBridge::ShowAdvanceAd() {
    if (bigAdCount % 3 == 0) {
        ShowBigAd();
    } else {
        ShowInterstitialAd();
    }
    // Counts calls, not ads shown: an interstitial refused by the delay still moves the rotation
    // on. Counts 0, 3 and 6 pick the big ad.
    bigAdCount += 1;
}
