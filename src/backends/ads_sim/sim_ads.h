// The ad objects the simulated network hands out: thin handles that forward to the shared
// state and, when released, destroy their ad.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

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

/// The part every simulated ad object shares: its handle, its number, its handlers of kind
/// `Kind` (the `Events` member of `AdHandlers`), destroying its ad when destroyed or released,
/// and the calls that forward to the network while the ad lives.
template <class Interface, class Events, Events AdHandlers::*Kind>
class SimAdObject : public Interface {
public:
    SimAdObject(std::shared_ptr<SimCore> core, int adId, std::shared_ptr<AdHandlers> handlers)
        : handle_(std::move(core), adId, std::move(handlers)) {}
    ~SimAdObject() override { handle_.destroy(); }
    void setEventHandlers(Events events) override {
        handle_.setHandlers([&](AdHandlers& h) { h.*Kind = std::move(events); });
    }
    void destroy() override { handle_.destroy(); }
    int adId() const { return handle_.adId(); }

protected:
    void forwardLoad(const adsdk::AdRequest& request) {
        if (handle_.live()) handle_.core().load(handle_.adId(), request);
    }
    /// Answers whether the network accepted the showing.
    bool forwardShow() { return handle_.live() && handle_.core().show(handle_.adId()); }
    bool forwardIsLoaded() const { return handle_.live() && handle_.core().isLoaded(handle_.adId()); }

    AdHandle handle_;
};

/// A simulated banner view.
class SimBannerView final : public SimAdObject<adsdk::BannerView, adsdk::BannerEvents, &AdHandlers::banner> {
public:
    using SimAdObject::SimAdObject;
    void loadAd(const adsdk::AdRequest& request) override { forwardLoad(request); }
    void show() override { forwardShow(); }
    void hide() override;
    void setPosition(adsdk::AdPosition position) override;
};

/// A simulated full-screen ad that is created first and then loaded: an interstitial or a
/// rewarded ad.
template <class Interface, class Events, Events AdHandlers::*Kind>
class SimLoadableAd final : public SimAdObject<Interface, Events, Kind> {
public:
    using SimAdObject<Interface, Events, Kind>::SimAdObject;
    void loadAd(const adsdk::AdRequest& request) override { this->forwardLoad(request); }
    bool isLoaded() const override { return this->forwardIsLoaded(); }
    void show() override { this->forwardShow(); }
};

/// A simulated interstitial.
using SimInterstitialAd = SimLoadableAd<adsdk::InterstitialAd, adsdk::InterstitialEvents, &AdHandlers::interstitial>;
/// A simulated rewarded ad.
using SimRewardedAd = SimLoadableAd<adsdk::RewardedAd, adsdk::RewardedEvents, &AdHandlers::rewarded>;

/// A simulated rewarded interstitial, delivered loaded.
class SimRewardedInterstitialAd final
    : public SimAdObject<adsdk::RewardedInterstitialAd, adsdk::FullScreenContentEvents, &AdHandlers::fullScreen> {
public:
    using SimAdObject::SimAdObject;
    void show(std::function<void(const adsdk::AdReward&)> onReward) override;
};

/// A simulated app-open ad, delivered loaded.
class SimAppOpenAd final
    : public SimAdObject<adsdk::AppOpenAd, adsdk::FullScreenContentEvents, &AdHandlers::fullScreen> {
public:
    using SimAdObject::SimAdObject;
    void show() override { forwardShow(); }
};

}  // namespace ads_sim
