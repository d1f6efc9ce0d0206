// Forwarding of the simulated ad objects to the shared state; a destroyed object does nothing.
#include "backends/ads_sim/sim_ads.h"

#include <utility>

namespace ads_sim {

AdHandle::AdHandle(std::shared_ptr<SimCore> core, int adId, std::shared_ptr<AdHandlers> handlers)
    : core_(std::move(core)), adId_(adId), handlers_(std::move(handlers)) {}

void AdHandle::destroy() {
    if (destroyed_.exchange(true)) return;
    core_->destroy(adId_, handlers_);
}

SimBannerView::SimBannerView(std::shared_ptr<SimCore> core, int adId, std::shared_ptr<AdHandlers> handlers)
    : handle_(std::move(core), adId, std::move(handlers)) {}
SimBannerView::~SimBannerView() { handle_.destroy(); }
void SimBannerView::setEventHandlers(adsdk::BannerEvents events) {
    handle_.setHandlers([&](AdHandlers& h) { h.banner = std::move(events); });
}
void SimBannerView::loadAd(const adsdk::AdRequest& request) {
    if (handle_.live()) handle_.core().load(handle_.adId(), request);
}
void SimBannerView::show() {
    if (handle_.live()) handle_.core().show(handle_.adId());
}
void SimBannerView::hide() {
    if (handle_.live()) handle_.core().hide(handle_.adId());
}
void SimBannerView::setPosition(adsdk::AdPosition position) {
    if (handle_.live()) handle_.core().setPosition(handle_.adId(), position);
}
void SimBannerView::destroy() { handle_.destroy(); }

SimInterstitialAd::SimInterstitialAd(std::shared_ptr<SimCore> core, int adId, std::shared_ptr<AdHandlers> handlers)
    : handle_(std::move(core), adId, std::move(handlers)) {}
SimInterstitialAd::~SimInterstitialAd() { handle_.destroy(); }
void SimInterstitialAd::setEventHandlers(adsdk::InterstitialEvents events) {
    handle_.setHandlers([&](AdHandlers& h) { h.interstitial = std::move(events); });
}
void SimInterstitialAd::loadAd(const adsdk::AdRequest& request) {
    if (handle_.live()) handle_.core().load(handle_.adId(), request);
}
bool SimInterstitialAd::isLoaded() const { return handle_.live() && handle_.core().isLoaded(handle_.adId()); }
void SimInterstitialAd::show() {
    if (handle_.live()) handle_.core().show(handle_.adId());
}
void SimInterstitialAd::destroy() { handle_.destroy(); }

SimRewardedAd::SimRewardedAd(std::shared_ptr<SimCore> core, int adId, std::shared_ptr<AdHandlers> handlers)
    : handle_(std::move(core), adId, std::move(handlers)) {}
SimRewardedAd::~SimRewardedAd() { handle_.destroy(); }
void SimRewardedAd::setEventHandlers(adsdk::RewardedEvents events) {
    handle_.setHandlers([&](AdHandlers& h) { h.rewarded = std::move(events); });
}
void SimRewardedAd::loadAd(const adsdk::AdRequest& request) {
    if (handle_.live()) handle_.core().load(handle_.adId(), request);
}
bool SimRewardedAd::isLoaded() const { return handle_.live() && handle_.core().isLoaded(handle_.adId()); }
void SimRewardedAd::show() {
    if (handle_.live()) handle_.core().show(handle_.adId());
}
void SimRewardedAd::destroy() { handle_.destroy(); }

SimRewardedInterstitialAd::SimRewardedInterstitialAd(std::shared_ptr<SimCore> core, int adId,
                                                     std::shared_ptr<AdHandlers> handlers)
    : handle_(std::move(core), adId, std::move(handlers)) {}
SimRewardedInterstitialAd::~SimRewardedInterstitialAd() { handle_.destroy(); }
void SimRewardedInterstitialAd::setEventHandlers(adsdk::FullScreenContentEvents events) {
    handle_.setHandlers([&](AdHandlers& h) { h.fullScreen = std::move(events); });
}
void SimRewardedInterstitialAd::show(std::function<void(const adsdk::AdReward&)> onReward) {
    if (!handle_.live()) return;
    // The reward callback belongs to the showing that was accepted; a refused second show must not
    // replace the callback of the one on screen. No reward can be raised before the next poll.
    if (handle_.core().show(handle_.adId())) {
        handle_.setHandlers([&](AdHandlers& h) { h.onReward = std::move(onReward); });
    }
}
void SimRewardedInterstitialAd::destroy() { handle_.destroy(); }

SimAppOpenAd::SimAppOpenAd(std::shared_ptr<SimCore> core, int adId, std::shared_ptr<AdHandlers> handlers)
    : handle_(std::move(core), adId, std::move(handlers)) {}
SimAppOpenAd::~SimAppOpenAd() { handle_.destroy(); }
void SimAppOpenAd::setEventHandlers(adsdk::FullScreenContentEvents events) {
    handle_.setHandlers([&](AdHandlers& h) { h.fullScreen = std::move(events); });
}
void SimAppOpenAd::show() {
    if (handle_.live()) handle_.core().show(handle_.adId());
}
void SimAppOpenAd::destroy() { handle_.destroy(); }

}  // namespace ads_sim
