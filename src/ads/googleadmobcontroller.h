// GoogleAdMobController: the only component that talks to the ads SDK. It waits for the remote
// settings, decides whether ads may run, starts the SDK and keeps every format loaded.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ads/eeventresult.h"
#include "platform/ads_sdk.h"
#include "engine_api/class_state.h"
#include "engine_api/component.h"
#include "engine_api/notification.h"
#include "engine_api/ref.h"
#include "engine_api/settings.h"

/// The AdMob controller. One lives on an object kept across scene loads; the world must provide
/// an `adsdk::MobileAds`. Everything runs on the main thread: SDK handlers only hand their event
/// word to the entry points through the SDK's main-thread dispatcher (the app-open handlers also
/// write `isShowingAppOpenAd`).
class GoogleAdMobController : public engine::Component {
public:
    /// The setting of the Android banner unit, which the game's ad hub also reads.
    static constexpr const char* kAndroidBannerIdKey = "ads.android.bannerId";
    // Unit identifiers, one set per platform: set at creation from the settings, whose keys and
    // placeholder values defaultSettings() gives.
    static inline std::string android_App_Id;
    static inline std::string android_Banner_Id;
    static inline std::string android_Interstitial_Id;
    static inline std::string android_Interstitial_Id_Only_Text;
    static inline std::string android_Rewarded_Interstitial_Id;
    static inline std::string android_Rewarded_Id;
    static inline std::string android_OpenAd_Id;
    static inline std::string ios_App_Id;
    static inline std::string ios_Banner_Id;
    static inline std::string ios_Interstitial_Id;
    static inline std::string ios_Interstitial_Id_Only_Text;
    static inline std::string ios_Rewarded_Interstitial_Id;
    static inline std::string ios_Rewarded_Id;
    static inline std::string ios_OpenAd_Id;

    /// The live controller, or null before one has been created.
    static inline engine::Ref<GoogleAdMobController> instance;
    /// The unit ids of the defaults (a test-ads controller replaces four of them).
    static void resetClassState();
    static inline const engine::ClassStateReset classStateReset{&resetClassState};

    bool useTestAds = false;  ///< use the SDK maker's public test units for four formats
    bool disableAds = false;  ///< the settings forbid ads; every load checks it
    std::shared_ptr<adsdk::AppOpenAd> appOpenAd;
    std::unique_ptr<adsdk::BannerView> bannerView;
    std::unique_ptr<adsdk::InterstitialAd> interstitialAd;
    std::unique_ptr<adsdk::InterstitialAd> interstitalAdOT;
    std::unique_ptr<adsdk::RewardedAd> rewardedAd;
    std::shared_ptr<adsdk::RewardedInterstitialAd> rewardedInterstitialAd;
    /// An app-open ad is on screen; written by the SDK's handlers on any thread.
    std::atomic<bool> isShowingAppOpenAd{false};
    bool requestOnlyText = true;                              ///< the text-only interstitial format is in use
    bool requestRVI = true;                                   ///< the rewarded-interstitial format is in use
    adsdk::AdPosition bannerPos = adsdk::AdPosition::Bottom;  ///< where a new banner is placed
    bool isBannerVisible = false;
    eEventResult resultBanner = eEventResult::none;
    eEventResult resultInt = eEventResult::none;
    eEventResult resultIntOT = eEventResult::none;
    eEventResult resultIRV = eEventResult::none;
    eEventResult resultRV = eEventResult::none;

    /// The settings keys of the unit ids, the test device id and the request keyword, with
    /// placeholder values of the right form.
    static nlohmann::json defaultSettings();

    GoogleAdMobController() = default;
    ~GoogleAdMobController() override;

    // --- set-up ---
    /// The settings listener: decides on ads from the record in force; `msg` is only logged.
    void ServerCallBack(const std::string& msg);
    /// Configures and starts the SDK and requests the full-screen formats.
    void StartAds();
    /// A fresh request with the configured keyword.
    adsdk::AdRequest CreateAdRequest() const;

    // --- banner ---
    void ShowBanner();
    void ShowBanner(adsdk::AdPosition adPosition);
    void DestroyBannerAd();
    void RequestBannerAd();
    void DoBannerAction();
    void OnAdBanner(const std::string& id);

    // --- interstitial and text-only interstitial ---
    void RequestAndLoadInterstitialAd();
    void ShowInterstitialAd();
    void DestroyInterstitialAd();
    void DoActionInt();
    void OnAdInt(const std::string& id);
    void RequestAndLoadInterstitialAdOnlyText();
    void ShowInterstitialAdOnlyText();
    void DestroyInterstitialAdOnlyText();
    void DoActionIntOT();
    void OnAdIntOT(const std::string& id);

    // --- rewarded and rewarded interstitial ---
    void RequestAndLoadRewardedAd();
    void ShowRewardedAd();
    bool IsRewardAdsAvaialble() const;
    void DoActionRV();
    void OnAdRV(const std::string& id);
    void RequestAndLoadRewardedInterstitialAd();
    void ShowRewardedInterstitialAd();
    void DoActionIRV();
    void OnAdIRV(const std::string& id);

    // --- app-open and inspector ---
    void RequestAndLoadAppOpenAd();
    bool IsOpenAdAvailable() const;
    void ShowAppOpenAd();
    void OpenAdInspector();

    // --- the screen ---
    /// True while a full-screen ad (interstitial, text-only interstitial, rewarded, rewarded
    /// interstitial or app-open) covers the game: from the SDK's report that it opened until the
    /// one that it closed or failed to show.
    bool isFullScreenAdShowing() const { return fullScreenUp_ != 0 || isShowingAppOpenAd.load(); }
    /// True while anything of the ads covers the game: a full-screen ad, or the click-through
    /// page a tap on the banner opened (until the SDK reports it closed, or the banner is gone).
    bool isAdCoveringGame() const { return isFullScreenAdShowing() || bannerOverlayOpen_; }

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onApplicationPause(bool paused) override;

private:
    using EntryPoint = void (GoogleAdMobController::*)(const std::string&);
    using RequestGuard = void (GoogleAdMobController::*)();

    /// The SDK the world provides; logs once and answers null when there is none.
    adsdk::MobileAds* sdk();
    /// Starts a load when `result` allows one: claims the format and answers true.
    static bool claimRequest(eEventResult& result);
    /// The shared part of the entry points: the state for `id`, or a retry after `retrySeconds`
    /// when the load failed. Answers whether the guard is to run now.
    bool applyEventWord(const std::string& id, eEventResult& result, RequestGuard guard, float retrySeconds);
    /// The parts in which the interstitial and the text-only interstitial differ; read at each use.
    struct InterstitialSlot {
        std::unique_ptr<adsdk::InterstitialAd>& ad;
        eEventResult& result;
        const std::string& unit;
        bool inUse;
        RequestGuard guard;
        EntryPoint entry;
    };
    InterstitialSlot interstitialSlot(bool onlyText);
    // The load, show, entry point, guard and destroy of both interstitial formats.
    void requestAndLoadInterstitial(const InterstitialSlot& slot);
    void showInterstitial(const InterstitialSlot& slot);
    void onAdInterstitial(const InterstitialSlot& slot, const std::string& id);
    void doActionInterstitial(const InterstitialSlot& slot);
    void destroyInterstitial(const InterstitialSlot& slot);
    /// Shows a loaded banner (then moves it to `adPosition`, if given), or requests one.
    void showBanner(std::optional<adsdk::AdPosition> adPosition);

    /// A handler for an SDK event that hands `word` to `entry` on the main thread.
    std::function<void()> handOver(EntryPoint entry, const char* word);
    std::function<void(const adsdk::AdError&)> handOverError(EntryPoint entry, const char* word);
    /// A poster, callable on any thread, that queues work for this controller on the main thread;
    /// the work is skipped if the controller is gone by then.
    static std::function<void(std::function<void(GoogleAdMobController&)>)> mainThreadPoster(
        adsdk::MainThreadDispatcher& dispatcher, engine::Ref<GoogleAdMobController> self);

    /// The rewarded formats' entry point: a reward goes to `passOn` and starts the next load at
    /// once; every other word is taken as by the other formats.
    void onRewardedWord(const std::string& id, eEventResult& result, RequestGuard guard, float retrySeconds,
                        void (*passOn)());
    void onRewardedEvent(std::uint64_t serial, const std::string& word);
    void onRewardedInterstitialLoaded(std::shared_ptr<adsdk::RewardedInterstitialAd> ad,
                                      std::optional<adsdk::AdError> error);
    void onRewardedInterstitialGone(const adsdk::RewardedInterstitialAd* ad, const char* word);
    void onAppOpenGone(bool dismissed);
    /// Follows the opening and closing words of the full-screen format `bit` (one bit per format).
    void followFullScreen(unsigned bit, const std::string& word);
    static constexpr unsigned kInterstitialBit = 1;
    static constexpr unsigned kInterstitialTextBit = 2;
    static constexpr unsigned kRewardedBit = 4;
    static constexpr unsigned kRewardedInterstitialBit = 8;

    std::string testDeviceId_;    // set at creation from the settings
    std::string requestKeyword_;  // set at creation from the settings
    engine::Notification::ListenerId settingsListener_ = 0;
    bool missingSdkLogged_ = false;
    unsigned fullScreenUp_ = 0;  // one bit per full-screen format now on screen
    bool bannerOverlayOpen_ = false;  // the banner's click-through page is over the game

    // Superseded rewarded ads stay alive while they still load or are on screen: their events
    // still count for the format, and releasing an ad object destroys the ad.
    struct RewardedLife {
        std::uint64_t serial = 0;
        std::unique_ptr<adsdk::RewardedAd> ad;
        bool loading = false;
        int showsPending = 0;  // show requests not yet answered by a close or a failure
    };
    std::uint64_t rewardedSerial_ = 0;
    RewardedLife currentRewarded_;  // the life of `rewardedAd` (its object lives in the field)
    std::vector<RewardedLife> retiredRewarded_;
    // Ads the SDK was asked to present stay alive until they are dismissed or fail: releasing an
    // ad object destroys the ad, even one on screen.
    struct Presented {
        std::shared_ptr<adsdk::RewardedInterstitialAd> ad;
        bool onScreen = false;
    };
    std::vector<Presented> presentedRewardedInterstitials_;
    std::shared_ptr<adsdk::AppOpenAd> presentedAppOpenAd_;
};
