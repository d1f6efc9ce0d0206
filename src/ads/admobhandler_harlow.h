// AdmobHandler_Harlow: the game's ad hub. It turns a rewarded request into a facade request with
// the game's reward action and knows which game reward belongs to which placement.
#pragma once

#include <memory>
#include <string>

#include "ads/placement.h"
#include "platform/ads_sdk.h"
#include "engine_api/component.h"
#include "engine_api/ref.h"

/// The hub of the game scene.
class AdmobHandler_Harlow : public engine::Component {
public:
    static inline engine::Ref<AdmobHandler_Harlow> Instance;

    std::string appID;                                      ///< set on the scene object; read by nothing
    std::string InterstitialAdID;                           ///< set on the scene object; read by nothing
    std::string rewardedVideoAdID;                          ///< set on the scene object; read by nothing
    std::string BannerAdId;                                 ///< unit of the hub's own mini and adaptive banners
    std::unique_ptr<adsdk::RewardedAd> rewardBasedVideo;    ///< never created
    std::unique_ptr<adsdk::InterstitialAd> interstitial;    ///< never created
    std::unique_ptr<adsdk::BannerView> bannerView;          ///< never created
    std::unique_ptr<adsdk::BannerView> MiniBannerView;      ///< created on first show
    std::unique_ptr<adsdk::BannerView> AdaptiveBannerView;  ///< created on first show

    /// The facade's interstitial attempt.
    void ShowInterstialAd();
    /// Remembers the placement and asks the facade for a rewarded ad with the hub's reward action.
    void ShowRewardedVideo(Placement placement);
    void ShowBannerView();
    void HideBannerView();
    /// The hub's own banners: they bypass the controller (no ads switch, state or retries).
    void ShowMiniBannerView();
    void HideMiniBannerView();
    void ShowAdaptiveBannerView();
    void HideAdaptiveBannerView();
    void RequestInterstitial() {}
    void RequestRewardVideo() {}

    /// The placement of the most recent rewarded request.
    Placement placement() const { return Placement_; }

protected:
    void awake() override;

private:
    void OnUserEarnedReward();
    /// Shows the hub's own banner `view` of `size` at the bottom, creating and loading it first.
    void showOwnBanner(std::unique_ptr<adsdk::BannerView>& view, const adsdk::AdSize& size);

    Placement Placement_ = Placement::None;
};
