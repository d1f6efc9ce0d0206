// The simulated network's timetable: the steps it has promised (a load finishing, an ad opening,
// a reward, a close), applied in the order they fall due, ties in the order they were promised.
#pragma once

#include <initializer_list>
#include <optional>
#include <vector>

#include "engine/due_queue.h"
#include "platform/ads_sdk.h"

namespace ads_sim {

/// What a due step does when applied.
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

/// One promised step: when it falls due, to which ad, and what it carries.
struct Pending {
    double due = 0.0;
    Step step = Step::InitDone;
    int adId = 0;
    std::optional<adsdk::AdError> error;
    adsdk::InitializationCallback onInitialized;
    adsdk::RewardedInterstitialLoadCallback onRewardedInterstitial;
    adsdk::AppOpenLoadCallback onAppOpen;
    adsdk::AdInspectorClosedCallback onInspectorClosed;  // set for a refused second opening only
};

/// The steps not yet applied, earliest due first.
class Timetable {
public:
    /// Promises `pending` at its due time.
    void schedule(Pending pending);
    /// Takes the next step due by `now`, if any.
    std::optional<Pending> nextDue(double now);
    /// Drops the ad's promised steps of the given kinds.
    void cancel(int adId, std::initializer_list<Step> steps);
    /// Drops every step of the ad.
    void forget(int adId);
    /// Drops the closing of the open inspector (a refused second opening keeps its own).
    void cancelInspectorClose();
    /// Takes every step out, for shutting down: their callbacks are released by the caller.
    std::vector<Pending> takeAll();

private:
    engine::DueQueue<Pending> queue_;
};

}  // namespace ads_sim
