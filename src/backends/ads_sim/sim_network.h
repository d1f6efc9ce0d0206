// A simulated ad network behind the ads SDK interface: loads complete after a latency with a fill
// rate and scripted failures, and every event is raised on the network's own worker thread.
#pragma once

#include <memory>

#include "backends/ads_sim/event_worker.h"
#include "backends/ads_sim/queued_dispatcher.h"
#include "backends/ads_sim/screen_view.h"
#include "backends/ads_sim/sim_config.h"
#include "backends/ads_sim/sim_core.h"
#include "platform/ads_sdk.h"

namespace ads_sim {

/// The simulated SDK. Create, call and poll it on the main thread (the thread that creates it).
///
/// Time is the injected clock (the game passes its unscaled one: an ad plays on while the game
/// stands still under it): every call reads it, and `poll()` applies everything due by
/// it (a load made at t with latency 0.5 completes on the first poll at t + 0.5 or later). What a
/// poll applies is raised on the worker thread afterwards, so handlers run off the main thread and
/// must go through `mainThreadDispatcher()`. A frame of a headless run therefore is: `poll()`,
/// `waitUntilIdle()` (every raised event is then queued), `mainThreadDispatcher().drain()`; a
/// windowed run may skip the wait and take what has arrived.
///
/// Every call, event and player input is given to the recorder on the main thread, as one line:
///   calls  {"call": "Initialize"} {"call": "InitializeMediationAdapter", "network"}
///          {"call": "SetRequestConfiguration", "tagForChildDirectedTreatment", "testDeviceIds"}
///          {"call": "SetiOSAppPauseOnBackground", "pause"}
///          {"call": "CreateBannerView", "ad", "unit", "size", "position"}
///          {"call": "CreateInterstitial" | "CreateRewarded", "ad", "unit"}
///          {"call": "Load<F>", "ad", "unit", "keywords"} (app-open adds "orientation")
///          {"call": "Show<F>" | "Destroy<F>", "ad"} {"call": "HideBanner" | "SetBannerPosition", "ad"}
///          {"call": "OpenAdInspector"}   where <F> is Banner, Interstitial, Rewarded,
///          RewardedInterstitial or AppOpen
///   events {"event": ..., "format", "ad"}: OnAdLoaded, OnAdFailedToLoad (+code, message),
///          OnAdOpening, OnAdClosed, OnAdFailedToShow (+code, message), OnUserEarnedReward
///          (+type, amount), OnAdDidPresentFullScreenContent, OnAdDidRecordImpression,
///          OnAdDidDismissFullScreenContent, OnAdFailedToPresentFullScreenContent (+code, message);
///          {"event": "OnInitializationComplete", "adapters"}
///          {"event": "OnAdInspectorClosed"} (+code, message on an error)
///   inputs {"input": "CloseTapped", "target", "ad"} {"input": "BannerTapped", "ad"}
///   errors {"error": "HandlerFailed", "message"} when a handler threw on the worker
class SimAdNetwork final : public adsdk::MobileAds {
public:
    /// A network with `config`, reading time from `clock` and recording to `recorder` (may be empty).
    SimAdNetwork(SimConfig config, Clock clock, Recorder recorder = {});
    /// Stops the worker (waiting for a handler that is running), drops what was not raised yet and
    /// the dispatcher's queue. Ad objects still held afterwards do nothing.
    ~SimAdNetwork() override;
    SimAdNetwork(const SimAdNetwork&) = delete;
    SimAdNetwork& operator=(const SimAdNetwork&) = delete;

    void initialize(adsdk::InitializationCallback onInitialized) override;
    void initializeMediationAdapter(const std::string& network) override;
    void setRequestConfiguration(const adsdk::RequestConfiguration& configuration) override;
    void setiOSAppPauseOnBackground(bool pause) override;
    std::unique_ptr<adsdk::BannerView> createBannerView(const std::string& unitId, const adsdk::AdSize& size,
                                                        adsdk::AdPosition position) override;
    std::unique_ptr<adsdk::InterstitialAd> createInterstitialAd(const std::string& unitId) override;
    std::unique_ptr<adsdk::RewardedAd> createRewardedAd(const std::string& unitId) override;
    void loadRewardedInterstitialAd(const std::string& unitId, const adsdk::AdRequest& request,
                                    adsdk::RewardedInterstitialLoadCallback onLoaded) override;
    void loadAppOpenAd(const std::string& unitId, adsdk::AdOrientation orientation, const adsdk::AdRequest& request,
                       adsdk::AppOpenLoadCallback onLoaded) override;
    void openAdInspector(adsdk::AdInspectorClosedCallback onClosed) override;
    adsdk::MainThreadDispatcher& mainThreadDispatcher() override { return dispatcher_; }

    /// Applies everything due by the clock and hands the events to the worker.
    void poll();
    /// Blocks until the worker has raised everything handed to it (their handlers have returned).
    void waitUntilIdle();

    /// What is on screen now: banners, the full-screen ad with its countdown, the inspector.
    ScreenView view() const { return core_->view(); }
    /// The player tapped a close button: of the inspector if open, else of the full-screen ad,
    /// else of a banner's click-through overlay. Takes effect at the next poll.
    void closeTapped() { core_->closeTapped(); }
    /// The player tapped the banner `adId` (from the view): its click-through overlay opens.
    void bannerTapped(int adId) { core_->bannerTapped(adId); }

private:
    std::shared_ptr<SimCore> core_;
    QueuedDispatcher dispatcher_;
    EventWorker worker_;  // after the dispatcher: it is joined before the dispatcher goes
};

}  // namespace ads_sim
