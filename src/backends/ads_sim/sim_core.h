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
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/ads_sim/screen_view.h"
#include "backends/ads_sim/sim_config.h"
#include "platform/ads_sdk.h"

namespace ads_sim {

/// Reads the game clock in seconds.
using Clock = std::function<double()>;
/// Receives every SDK call, event and player input: `what` is "call", "event", "input" or
/// "error", and `fields` is the whole line without the trace's own keys.
using Recorder = std::function<void(const std::string& what, const nlohmann::json& fields)>;

/// One ad's handlers. The worker reads them under `mutex`, which `destroy` also takes, so once
/// `destroyed` is set no handler of the ad runs again. Recursive so that a handler may call its
/// own ad.
struct AdHandlers {
    std::recursive_mutex mutex;
    bool destroyed = false;
    adsdk::BannerEvents banner;
    adsdk::InterstitialEvents interstitial;
    adsdk::RewardedEvents rewarded;
    adsdk::FullScreenContentEvents fullScreen;
    std::function<void(const adsdk::AdReward&)> onReward;
};

/// Where an ad object is in its life.
enum class AdStatus { Created, Loading, Loaded, LoadFailed, Showing, Shown };

/// The state shared by the network and every ad object it made; it outlives the network while
/// ad objects remain, and does nothing once the network is gone.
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
    enum class Step {
        InitDone,
        LoadDone,
        Open,
        Impression,
        Reward,
        Close,
        ShowFailed,
        BannerOpen,
        BannerClose,
        InspectorClosed
    };

    struct Pending {
        double due = 0.0;
        std::uint64_t seq = 0;
        Step step = Step::InitDone;
        int adId = 0;
        std::optional<adsdk::AdError> error;
        adsdk::InitializationCallback onInitialized;
        adsdk::RewardedInterstitialLoadCallback onRewardedInterstitial;
        adsdk::AppOpenLoadCallback onAppOpen;
        adsdk::AdInspectorClosedCallback onInspectorClosed;  // set for a refused second opening only
    };

    struct AdRecord {
        int id = 0;
        Format format = Format::Banner;
        std::string unit;
        AdStatus status = AdStatus::Created;
        std::shared_ptr<AdHandlers> handlers;
        adsdk::AdSize size;
        adsdk::AdPosition position = adsdk::AdPosition::Bottom;
        bool hidden = false;
        bool hasContent = false;
        bool overlayOpen = false;
        bool onScreen = false;
        bool rewardGranted = false;
        double openedAt = 0.0;
        adsdk::AdOrientation orientation = adsdk::AdOrientation::Portrait;
    };

    double readClock();
    void record(const char* what, nlohmann::json fields);
    void schedule(Pending pending);
    void cancel(int adId, std::initializer_list<Step> steps);
    std::optional<adsdk::AdError> drawLoadOutcome(Format format);
    std::optional<adsdk::AdError> nextShowOutcome(Format format);
    void refuseShow(AdRecord& ad, int code, const std::string& message);
    void apply(Pending& pending, std::vector<Job>& jobs);
    void applyLoadDone(Pending& pending, AdRecord& ad, std::vector<Job>& jobs);
    void applyOpen(const Pending& pending, AdRecord& ad, std::vector<Job>& jobs);
    void closeAfterPlayer(const AdRecord& ad, double openedAt, PlayerAction player, Step closeStep);
    nlohmann::json eventFields(const AdRecord& ad, const char* event) const;
    BannerOnScreen placeBanner(const AdRecord& ad) const;

    mutable std::mutex mutex_;
    SimConfig config_;
    Clock clock_;
    Recorder recorder_;
    std::thread::id ownerThread_;
    bool alive_ = true;
    double now_ = 0.0;
    std::uint64_t nextSeq_ = 1;
    int nextAdId_ = 1;
    std::mt19937_64 random_;
    std::array<std::size_t, kFormatCount> loadsUsed_{};
    std::array<std::size_t, kFormatCount> showsUsed_{};
    std::map<int, AdRecord> ads_;
    std::vector<Pending> timetable_;
    int fullScreenAdId_ = 0;
    bool inspectorOpen_ = false;
    adsdk::AdInspectorClosedCallback inspectorClosed_;
    std::vector<std::pair<std::string, nlohmann::json>> unflushed_;
};

}  // namespace ads_sim
