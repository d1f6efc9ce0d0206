// The simulated network's state: every ad object, the timetable of what happens next, the fill
// draws and the recorded lines. Decisions are taken on the main thread; the worker only raises.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/ads_sim/screen_view.h"
#include "backends/ads_sim/sim_ad_record.h"
#include "backends/ads_sim/sim_config.h"
#include "backends/ads_sim/sim_timetable.h"
#include "platform/ads_sdk.h"

namespace ads_sim {

/// Reads the game clock in seconds.
using Clock = std::function<double()>;
/// Receives every SDK call, event and player input: `what` is "call", "event", "input" or
/// "error", and `fields` is the whole line without the trace's own keys.
using Recorder = std::function<void(const std::string& what, const nlohmann::json& fields)>;

/// The state shared by the network and every ad object it made; it outlives the network while
/// ad objects remain, and does nothing once the network is gone.
///
/// Its parts live in files of their own: the lifetime, clock, records and poll (sim_core.cpp),
/// what each due step changes (sim_steps.cpp), the SDK's entry points (sim_calls.cpp) and the
/// simulated player's taps (sim_input.cpp); the timetable, the names in recorded lines and the
/// screen layout are apart (sim_timetable, sim_names, sim_layout).
class SimCore : public std::enable_shared_from_this<SimCore> {
public:
    using Job = std::function<void()>;

    SimCore(SimConfig config, Clock clock, Recorder recorder);

    /// The network is being destroyed: forget the timetable and ignore every later call.
    void shutdown();
    /// Applies everything due by the clock; returns the jobs for the worker, in order.
    std::vector<Job> poll();
    /// Records the failures of handlers run on the worker.
    void recordHandlerFailures(const std::vector<std::string>& failures);
    /// Hands buffered lines to the recorder when called on the network's thread.
    void flushRecords();

    ScreenView view() const;
    void closeTapped();
    void bannerTapped(int adId);

    void initialize(adsdk::InitializationCallback onInitialized);
    void initializeMediationAdapter(const std::string& network);
    void setRequestConfiguration(const adsdk::RequestConfiguration& configuration);
    void setiOSAppPauseOnBackground(bool pause);
    void openAdInspector(adsdk::AdInspectorClosedCallback onClosed);

    /// Registers a banner, interstitial or rewarded object; returns its number and handlers.
    std::pair<int, std::shared_ptr<AdHandlers>> createAd(Format format, const std::string& unitId,
                                                         const adsdk::AdSize& size, adsdk::AdPosition position);
    /// Starts a load of a created object.
    void load(int adId, const adsdk::AdRequest& request);
    /// Starts a load whose ad object is delivered by its completion (rewarded interstitial, app-open).
    void loadDelivered(Format format, const std::string& unitId, adsdk::AdOrientation orientation,
                       const adsdk::AdRequest& request, adsdk::RewardedInterstitialLoadCallback onRewardedInterstitial,
                       adsdk::AppOpenLoadCallback onAppOpen);
    /// Shows an ad; answers whether the showing was accepted (a refused one reports a failure event).
    bool show(int adId);
    void hide(int adId);
    void setPosition(int adId, adsdk::AdPosition position);
    bool isLoaded(int adId) const;
    /// Releases an ad; afterwards none of its handlers runs.
    void destroy(int adId, const std::shared_ptr<AdHandlers>& handlers);

private:
    /// The frame of every call from the game: under the state lock, and only while the network
    /// is alive, runs `body`; then hands what it recorded to the recorder. A body that answers
    /// false did nothing, and nothing is handed on. Answers whether the body ran and went on.
    template <class Body>
    bool serve(Body body);
    /// `serve` for a call on one ad: `body` gets its record; an unknown ad does nothing.
    template <class Body>
    bool serveAd(int adId, Body body);

    double readClock();
    void record(const char* what, nlohmann::json fields);
    /// Registers a new ad record and answers it.
    AdRecord& addAd(Format format, const std::string& unitId, std::shared_ptr<AdHandlers> handlers);

    // --- the state machine (sim_steps.cpp) ---
    std::optional<adsdk::AdError> drawLoadOutcome(Format format);
    std::optional<adsdk::AdError> nextShowOutcome(Format format);
    void refuseShow(AdRecord& ad, int code, const std::string& message);
    void apply(Pending& pending, std::vector<Job>& jobs);
    void applyInitDone(Pending& pending, std::vector<Job>& jobs);
    void applyInspectorClosed(Pending& pending, std::vector<Job>& jobs);
    void applyLoadDone(Pending& pending, AdRecord& ad, std::vector<Job>& jobs);
    void applyOpen(const Pending& pending, AdRecord& ad, std::vector<Job>& jobs);
    void closeAfterPlayer(const AdRecord& ad, double openedAt, PlayerAction player, Step closeStep);
    nlohmann::json eventFields(const AdRecord& ad, Step step, bool failed = false) const;

    mutable std::mutex mutex_;
    SimConfig config_;
    Clock clock_;
    Recorder recorder_;
    std::thread::id ownerThread_;
    bool alive_ = true;
    double now_ = 0.0;
    int nextAdId_ = 1;
    std::mt19937_64 random_;
    std::array<std::size_t, kFormatCount> loadsUsed_{};
    std::array<std::size_t, kFormatCount> showsUsed_{};
    std::map<int, AdRecord> ads_;
    Timetable timetable_;
    int fullScreenAdId_ = 0;
    bool inspectorOpen_ = false;
    adsdk::AdInspectorClosedCallback inspectorClosed_;
    std::vector<std::pair<std::string, nlohmann::json>> unflushed_;
};

template <class Body>
bool SimCore::serve(Body body) {
    {
        std::lock_guard lock(mutex_);
        if (!alive_) return false;
        if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
            body();
        } else if (!body()) {
            return false;
        }
    }
    flushRecords();
    return true;
}

template <class Body>
bool SimCore::serveAd(int adId, Body body) {
    return serve([&] {
        auto found = ads_.find(adId);
        if (found == ads_.end()) return false;
        body(found->second);
        return true;
    });
}

}  // namespace ads_sim
