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

void SimBannerView::hide() {
    if (handle_.live()) handle_.core().hide(handle_.adId());
}

void SimBannerView::setPosition(adsdk::AdPosition position) {
    if (handle_.live()) handle_.core().setPosition(handle_.adId(), position);
}

void SimRewardedInterstitialAd::show(std::function<void(const adsdk::AdReward&)> onReward) {
    // The reward callback belongs to the showing that was accepted; a refused second show must not
    // replace the callback of the one on screen. No reward can be raised before the next poll.
    if (forwardShow()) {
        handle_.setHandlers([&](AdHandlers& h) { h.onReward = std::move(onReward); });
    }
}

}  // namespace ads_sim
