// OrbelBridge: the one entry point through which the game and the promotion layer ask for ads.
// Class-wide operations forward to the AdMob controller and do nothing without it; the
// component keeps the interstitial delay in step with the remote settings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/ads_sdk.h"
#include "engine_api/class_state.h"
#include "engine_api/component.h"
#include "engine_api/notification.h"
#include "engine_api/texture.h"

/// The ad facade. Call its operations on the main thread only.
class OrbelBridge : public engine::Component {
public:
    /// Prefix of store links; an application identifier is appended.
    static inline std::string urlPlayStore = "https://play.google.com/store/apps/details?id=";
    /// Prefix of the other store's app pages; read by no operation.
    static inline std::string urlAppStore = "https://apps.apple.com/in/app/";
    /// Frame-clock time of the last counted interstitial attempt.
    static inline float lastAdsShownedTime = 0.0f;
    /// Minimum time between counted interstitial attempts, from the settings.
    static inline float delayInAds = 0.0f;
    /// Counted interstitial attempts.
    static inline std::int32_t firstAdCount = 0;
    /// The reward action of the most recent rewarded show request; never cleared.
    static inline std::function<void()> callBack;
    /// Calls of ShowAdvanceAd so far.
    static inline std::int32_t bigAdCount = 0;
    /// The store prefixes of the defaults, no attempt counted, no reward action.
    static void resetClassState();
    static inline const engine::ClassStateReset classStateReset{&resetClassState};

    /// The settings keys of the store addresses, with their defaults.
    static nlohmann::json defaultSettings();

    // --- advertising ---
    static void ShowBanner();
    static void ShowBanner(adsdk::AdPosition position);
    static void HideBanner();
    static bool IsBannerVisible();
    /// An interstitial attempt under the minimum delay, then the controller's show.
    static void ShowInterstitialAd();
    /// The same delay and counters, then the controller's text-only show.
    static void ShowInterstialAdOnlyText();
    static void ShowRewardedVideo(std::function<void()> rewardAction);
    static void ShowInterstitialRewardedVideo(std::function<void()> rewardAction);
    /// Called by the controller when a rewarded ad grants its reward: runs the stored action.
    static void CallBackRewarded();
    /// Called by the controller when a rewarded interstitial grants its reward.
    static void CallBackIRewarded();
    static bool IsRewardAdsAvaialble();
    static bool IsOpenAdAvailable();
    static void ShowOpenAd();
    static bool IsAdsDisable();
    /// Calls 1, 4, 7, ... show the big in-house ad; the others are interstitial attempts.
    static void ShowAdvanceAd();

    // --- promotion screens ---
    static void ToastMessage(const std::string& message);
    static void ShowMoreGames();
    static void ShowExitAds();
    static void HideExitAds();
    static void ShowBigAd();
    static bool IsBigAdVisible();

    /// A copy of `texture` (RGBA, 8 bits per channel, no mipmaps) under a new sprite over the
    /// whole of it with its pivot at the centre. The copy takes the source's pixels over
    /// (Texture::takePixels), so the picture is held once.
    static std::shared_ptr<engine::Sprite> ConvertTextureToSprite(const engine::Texture& texture);

    /// The settings listener: takes the interstitial delay from the record in force.
    void GameSettingsFetchNotifies(const std::string& msg);

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    template <class Show>
    static void interstitialAttempt(Show show);

    engine::Notification::ListenerId settingsListener_ = 0;
};
