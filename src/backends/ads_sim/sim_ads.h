// The ad objects the simulated network hands out: thin handles that forward to the shared
// state and, when released, destroy their ad.
#pragma once

#include <atomic>
#include <memory>

#include "backends/ads_sim/sim_core.h"
#include "platform/ads_sdk.h"

namespace ads_sim {

/// What every simulated ad object holds: the shared state, its number and its handlers.
class AdHandle {
public:
    AdHandle(std::shared_ptr<SimCore> core, int adId, std::shared_ptr<AdHandlers> handlers);
    /// The ad's number in recorded lines and in the screen view.
    int adId() const { return adId_; }
    /// False once destroyed.
    bool live() const { return !destroyed_.load(); }
    /// Applies `assign` to the handlers unless the ad is destroyed.
    template <class Assign>
    void setHandlers(Assign assign) {
        std::lock_guard lock(handlers_->mutex);
        if (!handlers_->destroyed) assign(*handlers_);
    }
    SimCore& core() const { return *core_; }
    /// Destroys the ad once; later calls do nothing.
    void destroy();

private:
    std::shared_ptr<SimCore> core_;
    int adId_;
    std::shared_ptr<AdHandlers> handlers_;
    std::atomic<bool> destroyed_{false};
};

/// A simulated banner view.
class SimBannerView final : public adsdk::BannerView {
public:
    SimBannerView(std::shared_ptr<SimCore> core, int adId, std::shared_ptr<AdHandlers> handlers);
    ~SimBannerView() override;
    void setEventHandlers(adsdk::BannerEvents events) override;
    void loadAd(const adsdk::AdRequest& request) override;
    void show() override;
    void hide() override;
    void setPosition(adsdk::AdPosition position) override;
    void destroy() override;
    int adId() const { return handle_.adId(); }

private:
    AdHandle handle_;
};

/// A simulated interstitial.
class SimInterstitialAd final : public adsdk::InterstitialAd {
public:
    SimInterstitialAd(std::shared_ptr<SimCore> core, int adId, std::shared_ptr<AdHandlers> handlers);
    ~SimInterstitialAd() override;
    void setEventHandlers(adsdk::InterstitialEvents events) override;
    void loadAd(const adsdk::AdRequest& request) override;
    bool isLoaded() const override;
    void show() override;
    void destroy() override;
    int adId() const { return handle_.adId(); }

private:
    AdHandle handle_;
};

/// A simulated rewarded ad.
class SimRewardedAd final : public adsdk::RewardedAd {
public:
    SimRewardedAd(std::shared_ptr<SimCore> core, int adId, std::shared_ptr<AdHandlers> handlers);
    ~SimRewardedAd() override;
    void setEventHandlers(adsdk::RewardedEvents events) override;
    void loadAd(const adsdk::AdRequest& request) override;
    bool isLoaded() const override;
    void show() override;
    void destroy() override;
    int adId() const { return handle_.adId(); }

private:
    AdHandle handle_;
};

/// A simulated rewarded interstitial, delivered loaded.
class SimRewardedInterstitialAd final : public adsdk::RewardedInterstitialAd {
public:
    SimRewardedInterstitialAd(std::shared_ptr<SimCore> core, int adId, std::shared_ptr<AdHandlers> handlers);
    ~SimRewardedInterstitialAd() override;
    void setEventHandlers(adsdk::FullScreenContentEvents events) override;
    void show(std::function<void(const adsdk::AdReward&)> onReward) override;
    void destroy() override;
    int adId() const { return handle_.adId(); }

private:
    AdHandle handle_;
};

/// A simulated app-open ad, delivered loaded.
class SimAppOpenAd final : public adsdk::AppOpenAd {
public:
    SimAppOpenAd(std::shared_ptr<SimCore> core, int adId, std::shared_ptr<AdHandlers> handlers);
    ~SimAppOpenAd() override;
    void setEventHandlers(adsdk::FullScreenContentEvents events) override;
    void show() override;
    void destroy() override;
    int adId() const { return handle_.adId(); }

private:
    AdHandle handle_;
};

}  // namespace ads_sim
