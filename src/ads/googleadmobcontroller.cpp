// The controller's set-up: identity, unit ids, the ads-on/off decision on every settings
// notification, SDK start-up, the ad request, and the state machinery every format shares.
#include "ads/googleadmobcontroller.h"

#include <nlohmann/json.hpp>

#include "engine_api/log.h"
#include "engine_api/world.h"
#include "promo/orbelsettings.h"

namespace {

// A value the controller reads from the settings at creation, with its placeholder default.
struct Setting {
    const char* key;
    const char* placeholder;
};

// The physical test device and the targeting keyword of every request.
constexpr Setting kTestDeviceId{"ads.testDeviceId", "0123456789ABCDEF0123456789ABCDEF"};
constexpr Setting kRequestKeyword{"ads.requestKeyword", "casual-runner-game"};

// The fourteen AdMob identifiers and the class-wide field each fills. The placeholders have the
// form of real ones: "ca-app-pub-", sixteen digits, then "~" and ten digits for an application or
// "/" and ten digits for an ad unit.
struct UnitIdSetting {
    Setting setting;
    std::string* field;
};

using C = GoogleAdMobController;
const UnitIdSetting kUnitIds[] = {
    {{"ads.android.appId", "ca-app-pub-0000000000000000~0000000000"}, &C::android_App_Id},
    {{C::kAndroidBannerIdKey, "ca-app-pub-0000000000000000/0000000001"}, &C::android_Banner_Id},
    {{"ads.android.interstitialId", "ca-app-pub-0000000000000000/0000000002"}, &C::android_Interstitial_Id},
    {{"ads.android.interstitialOnlyTextId", "ca-app-pub-0000000000000000/0000000003"},
     &C::android_Interstitial_Id_Only_Text},
    {{"ads.android.rewardedInterstitialId", "ca-app-pub-0000000000000000/0000000004"},
     &C::android_Rewarded_Interstitial_Id},
    {{"ads.android.rewardedId", "ca-app-pub-0000000000000000/0000000005"}, &C::android_Rewarded_Id},
    {{"ads.android.openAdId", "ca-app-pub-0000000000000000/0000000006"}, &C::android_OpenAd_Id},
    {{"ads.ios.appId", "ca-app-pub-0000000000000000~0000000010"}, &C::ios_App_Id},
    {{"ads.ios.bannerId", "ca-app-pub-0000000000000000/0000000011"}, &C::ios_Banner_Id},
    {{"ads.ios.interstitialId", "ca-app-pub-0000000000000000/0000000012"}, &C::ios_Interstitial_Id},
    {{"ads.ios.interstitialOnlyTextId", "ca-app-pub-0000000000000000/0000000013"}, &C::ios_Interstitial_Id_Only_Text},
    {{"ads.ios.rewardedInterstitialId", "ca-app-pub-0000000000000000/0000000014"}, &C::ios_Rewarded_Interstitial_Id},
    {{"ads.ios.rewardedId", "ca-app-pub-0000000000000000/0000000015"}, &C::ios_Rewarded_Id},
    {{"ads.ios.openAdId", "ca-app-pub-0000000000000000/0000000016"}, &C::ios_OpenAd_Id},
};

// The setting's value, or its placeholder when the settings do not name it.
std::string valueOf(const engine::Settings& settings, const Setting& setting) {
    return settings.has(setting.key) ? settings.getString(setting.key) : setting.placeholder;
}

// The ad network whose mediation adapter is started for every ready adapter.
constexpr const char* kMediationNetwork = "AppLovin";

}  // namespace

nlohmann::json GoogleAdMobController::defaultSettings() {
    nlohmann::json defaults = nlohmann::json::object();
    for (const UnitIdSetting& unit : kUnitIds) defaults[unit.setting.key] = unit.setting.placeholder;
    for (const Setting& setting : {kTestDeviceId, kRequestKeyword}) defaults[setting.key] = setting.placeholder;
    return defaults;
}

void GoogleAdMobController::resetClassState() {
    // Every id back to its placeholder, as a controller made without settings would set it.
    for (const UnitIdSetting& unit : kUnitIds) *unit.field = unit.setting.placeholder;
}

GoogleAdMobController::~GoogleAdMobController() {
    // Release every ad first: destroying an ad waits for a handler running on an SDK thread and
    // stops later ones, so none can touch this controller once it is gone.
    bannerView.reset();
    interstitialAd.reset();
    interstitalAdOT.reset();
    rewardedAd.reset();
    retiredRewarded_.clear();
    rewardedInterstitialAd.reset();
    presentedRewardedInterstitials_.clear();
    appOpenAd.reset();
    presentedAppOpenAd_.reset();
}

void GoogleAdMobController::awake() {
    instance = this;
    world().dontDestroyOnLoad(object());

    const engine::Settings& settings = world().settings();
    for (const UnitIdSetting& unit : kUnitIds) *unit.field = valueOf(settings, unit.setting);
    testDeviceId_ = valueOf(settings, kTestDeviceId);
    requestKeyword_ = valueOf(settings, kRequestKeyword);

    if (useTestAds) {
        android_Banner_Id = "ca-app-pub-3940256099942544/6300978111";
        android_Interstitial_Id = "ca-app-pub-3940256099942544/1033173712";
        android_Rewarded_Id = "ca-app-pub-3940256099942544/5224354917";
        android_OpenAd_Id = "ca-app-pub-3940256099942544/3419835294";
    }
}

void GoogleAdMobController::onEnable() {
    settingsListener_ =
        OrbelSettings::GameSettingsFetchNotifies.join([this](const std::string& msg) { ServerCallBack(msg); });
}

void GoogleAdMobController::onDisable() {
    OrbelSettings::GameSettingsFetchNotifies.leave(settingsListener_);
    settingsListener_ = 0;
}

void GoogleAdMobController::onApplicationPause(bool paused) {
    if (!paused) ShowAppOpenAd();
}

void GoogleAdMobController::ServerCallBack(const std::string& msg) {
    world().log().info("Server Call Back " + msg);
    // The record in force always exists: a new record (ads off) until the settings component
    // starts, then the configured or fetched one.
    disableAds = false;
    if (!OrbelSettings::AdsAllowed(world().settings())) {
        disableAds = true;
        return;
    }
    StartAds();
}

void GoogleAdMobController::StartAds() {
    adsdk::MobileAds* ads = sdk();
    if (ads == nullptr) return;
    ads->setiOSAppPauseOnBackground(true);
    adsdk::RequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment = adsdk::ChildDirectedTreatment::Unspecified;
    configuration.testDeviceIds = {"SIMULATOR", testDeviceId_};
    ads->setRequestConfiguration(configuration);

    // The status map may arrive on an SDK thread; the log and the SDK are used on the main thread.
    auto post = mainThreadPoster(ads->mainThreadDispatcher(), engine::Ref<GoogleAdMobController>(this));
    ads->initialize([post](const adsdk::AdapterStatusMap& adapters) {
        post([adapters](GoogleAdMobController& self) {
            for (const auto& [name, status] : adapters) {
                if (status.state != adsdk::AdapterState::Ready) {
                    self.world().log().info("Adapter: " + name + " not ready.");
                } else {
                    self.world().log().info("Adapter: " + name + " is initialized. Plus APPLOVIN");
                    if (adsdk::MobileAds* sdk = self.sdk()) sdk->initializeMediationAdapter(kMediationNetwork);
                }
            }
        });
    });

    DoActionInt();
    DoActionRV();
    if (requestRVI) DoActionIRV();
    if (requestOnlyText) DoActionIntOT();
    RequestAndLoadAppOpenAd();
}

adsdk::AdRequest GoogleAdMobController::CreateAdRequest() const {
    adsdk::AdRequest request;
    request.addKeyword(requestKeyword_);
    return request;
}

adsdk::MobileAds* GoogleAdMobController::sdk() {
    adsdk::MobileAds* ads = world().service<adsdk::MobileAds>();
    if (ads == nullptr && !missingSdkLogged_) {
        missingSdkLogged_ = true;
        world().log().error("GoogleAdMobController: no ads SDK is available; ads stay off");
    }
    return ads;
}

bool GoogleAdMobController::claimRequest(eEventResult& result) {
    const auto state = static_cast<std::int32_t>(result);
    if (state <= static_cast<std::int32_t>(eEventResult::failedToShow) && result != eEventResult::loaded) {
        result = eEventResult::requested;
        return true;
    }
    return false;
}

bool GoogleAdMobController::applyEventWord(const std::string& id, eEventResult& result, RequestGuard guard,
                                           float retrySeconds) {
    if (id == "FailedToLoad") {
        result = eEventResult::failedToLoad;
        cancelInvoke(guard);
        invoke(guard, retrySeconds);
        return false;
    }
    if (id == "FailedToShow") {
        result = eEventResult::failedToShow;
    } else if (id == "Closed") {
        result = eEventResult::closed;
    } else if (id == "Opening") {
        result = eEventResult::opening;
    } else if (id == "Loaded") {
        result = eEventResult::loaded;
    }
    return true;
}

void GoogleAdMobController::followFullScreen(unsigned bit, const std::string& word) {
    // A failed presentation never covered the screen; a reward comes while the ad is still up.
    if (word == "Opening") fullScreenUp_ |= bit;
    if (word == "Closed" || word == "FailedToShow") fullScreenUp_ &= ~bit;
}

std::function<void(std::function<void(GoogleAdMobController&)>)> GoogleAdMobController::mainThreadPoster(
    adsdk::MainThreadDispatcher& dispatcher, engine::Ref<GoogleAdMobController> self) {
    // Runs on any thread: it only copies the reference into the queued work; the reference is
    // read on the main thread, where a controller destroyed meanwhile reads as null.
    return [queue = &dispatcher, self](std::function<void(GoogleAdMobController&)> work) {
        queue->post([self, work = std::move(work)] {
            if (GoogleAdMobController* controller = self.get()) work(*controller);
        });
    };
}

std::function<void()> GoogleAdMobController::handOver(EntryPoint entry, const char* word) {
    adsdk::MobileAds* ads = sdk();
    if (ads == nullptr) return {};
    auto post = mainThreadPoster(ads->mainThreadDispatcher(), this);
    return [post, entry, word = std::string(word)] {
        post([entry, word](GoogleAdMobController& self) { (self.*entry)(word); });
    };
}

std::function<void(const adsdk::AdError&)> GoogleAdMobController::handOverError(EntryPoint entry, const char* word) {
    std::function<void()> plain = handOver(entry, word);
    if (!plain) return {};
    return [plain](const adsdk::AdError&) { plain(); };
}
