// The simulated SDK's entry points: creation of ad objects and the poll that feeds the worker.
#include "backends/ads_sim/sim_network.h"

#include <utility>

#include "backends/ads_sim/sim_ads.h"

namespace ads_sim {

// The core is held by a shared_ptr because the ad objects share it, and because the core calls
// shared_from_this when it builds the handles of delivered ads.
SimAdNetwork::SimAdNetwork(SimConfig config, Clock clock, Recorder recorder)
    : core_(std::make_shared<SimCore>(std::move(config), std::move(clock), std::move(recorder))) {}

// Ad objects may keep the core alive past this point, so it is shut down explicitly instead of
// relying on its destructor. This runs before any member is destroyed, while the worker and
// dispatcher still exist.
SimAdNetwork::~SimAdNetwork() { core_->shutdown(); }

void SimAdNetwork::initialize(adsdk::InitializationCallback onInitialized) {
    core_->initialize(std::move(onInitialized));
}

void SimAdNetwork::initializeMediationAdapter(const std::string& network) {
    core_->initializeMediationAdapter(network);
}

void SimAdNetwork::setRequestConfiguration(const adsdk::RequestConfiguration& configuration) {
    core_->setRequestConfiguration(configuration);
}

void SimAdNetwork::setiOSAppPauseOnBackground(bool pause) { core_->setiOSAppPauseOnBackground(pause); }

// The view gets the same id that later steps use to look the ad up, together with the handlers
// createAd returned for it.
std::unique_ptr<adsdk::BannerView> SimAdNetwork::createBannerView(const std::string& unitId, const adsdk::AdSize& size,
                                                                  adsdk::AdPosition position) {
    auto [id, handlers] = core_->createAd(Format::Banner, unitId, size, position);
    return std::make_unique<SimBannerView>(core_, id, std::move(handlers));
}

std::unique_ptr<adsdk::InterstitialAd> SimAdNetwork::createInterstitialAd(const std::string& unitId) {
    // Size and position are fillers here: layOutScreen places banners only.
    auto [id, handlers] = core_->createAd(Format::Interstitial, unitId, adsdk::AdSize{}, adsdk::AdPosition::Center);
    return std::make_unique<SimInterstitialAd>(core_, id, std::move(handlers));
}

std::unique_ptr<adsdk::RewardedAd> SimAdNetwork::createRewardedAd(const std::string& unitId) {
    auto [id, handlers] = core_->createAd(Format::Rewarded, unitId, adsdk::AdSize{}, adsdk::AdPosition::Center);
    return std::make_unique<SimRewardedAd>(core_, id, std::move(handlers));
}

// Nothing is returned to the caller; the ad object arrives through `onLoaded` once the load
// succeeds. Of the two callback arguments of loadDelivered only the one for this format is filled,
// and applyLoadDone tells the formats apart by which callback is set.
void SimAdNetwork::loadRewardedInterstitialAd(const std::string& unitId, const adsdk::AdRequest& request,
                                              adsdk::RewardedInterstitialLoadCallback onLoaded) {
    core_->loadDelivered(Format::RewardedInterstitial, unitId, adsdk::AdOrientation::Current, request,
                         std::move(onLoaded), nullptr);
}

void SimAdNetwork::loadAppOpenAd(const std::string& unitId, adsdk::AdOrientation orientation,
                                 const adsdk::AdRequest& request, adsdk::AppOpenLoadCallback onLoaded) {
    core_->loadDelivered(Format::AppOpen, unitId, orientation, request, nullptr, std::move(onLoaded));
}

void SimAdNetwork::openAdInspector(adsdk::AdInspectorClosedCallback onClosed) {
    core_->openAdInspector(std::move(onClosed));
}

// Failures from handlers that ran earlier are recorded first, so their lines come before those of
// the steps applied now. The core records on the calling thread, and only the resulting jobs go to
// the worker.
void SimAdNetwork::poll() {
    core_->recordHandlerFailures(worker_.takeFailures());
    worker_.submit(core_->poll());
}

// Not to be called from a handler: it would wait for that same handler to return.
void SimAdNetwork::waitUntilIdle() { worker_.waitUntilIdle(); }

}  // namespace ads_sim
