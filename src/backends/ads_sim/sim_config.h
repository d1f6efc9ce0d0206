// Behaviour of the simulated ad network: fill, latency, scripted outcomes and what the simulated
// player does, per format; filled in code or from a scenario's JSON object.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/ads_sdk.h"

namespace ads_sim {

/// The formats the network serves.
enum class Format { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };

/// Number of formats, for per-format tables.
inline constexpr std::size_t kFormatCount = 5;

/// The name of a format in scenarios and in recorded lines: "banner", "interstitial", "rewarded",
/// "rewardedInterstitial", "appOpen".
const char* formatName(Format format);

/// What the simulated player does once a full-screen ad (or a banner's click-through) is up.
enum class PlayerAction {
    /// Stays to the end (`adSeconds`; a rewarded format grants its reward then), then closes after
    /// `closeAfterEnd`.
    WatchToEnd,
    /// Closes after `closeEarlyAfter`, before the end: a rewarded format grants nothing.
    CloseEarly,
    /// Does nothing by itself: the ad stays until `SimAdNetwork::closeTapped()`. The countdown of a
    /// rewarded format still runs and grants the reward when it reaches 0.
    Manual,
};

/// One scripted outcome of a load or a show: empty for success, or the error to report.
using ScriptedOutcome = std::optional<adsdk::AdError>;

/// How one format behaves.
struct FormatBehaviour {
    /// Chance that an unscripted load fills, from 0 to 1; a load that does not fill fails with
    /// "No fill." (code 3).
    double fill = 1.0;
    /// Seconds of the network's clock from a load call to its outcome.
    double latency = 0.5;
    /// Outcomes of the first loads, used in order; later loads follow `fill`.
    std::vector<ScriptedOutcome> loads;
    /// Outcomes of the first shows of loaded ads, used in order; later shows succeed.
    std::vector<ScriptedOutcome> shows;
    /// Length of the ad in game seconds; for rewarded formats the countdown to the reward. For a
    /// banner, how long its click-through overlay stays open.
    double adSeconds = 5.0;
    /// What the simulated player does.
    PlayerAction player = PlayerAction::WatchToEnd;
    /// Seconds after opening at which a `CloseEarly` player closes; less than `adSeconds`.
    double closeEarlyAfter = 1.0;
    /// Seconds after the end at which a `WatchToEnd` player closes.
    double closeAfterEnd = 0.5;
};

/// How the ad inspector behaves.
struct InspectorBehaviour {
    /// When false it closes by itself after `closeAfter` seconds; when true only on a close tap.
    bool manual = false;
    /// Seconds of the network's clock the inspector stays open when not manual.
    double closeAfter = 2.0;
    /// The error reported when it closes, if any.
    std::optional<adsdk::AdError> closeError;
};

/// The whole behaviour of the simulated network. Deterministic for a given seed and call order.
struct SimConfig {
    /// Seed of the fill draws.
    std::uint64_t seed = 1;
    /// Seconds of the network's clock from `initialize` to the adapter-status callback.
    double initLatency = 0.2;
    /// The adapters reported at the end of initialisation.
    adsdk::AdapterStatusMap adapters{
        {"com.google.android.gms.ads.MobileAds", adsdk::AdapterStatus{adsdk::AdapterState::Ready, "", 0}}};
    /// Per-format behaviour, indexed by `Format`.
    std::array<FormatBehaviour, kFormatCount> formats{};
    /// The reward granted by the rewarded formats.
    adsdk::AdReward reward{"Reward", 10.0};
    /// The ad inspector.
    InspectorBehaviour inspector;
    /// Screen size in dp, for banner placement and full-width adaptive banners.
    int screenWidth = 360;
    /// Screen height in dp.
    int screenHeight = 640;

    /// The behaviour of `format`.
    FormatBehaviour& format(Format f) { return formats[static_cast<std::size_t>(f)]; }
    /// The behaviour of `format`.
    const FormatBehaviour& format(Format f) const { return formats[static_cast<std::size_t>(f)]; }

    /// Reads a scenario's ads object. Top-level "fill", "latency", "adSeconds", "player",
    /// "closeEarlyAfter" and "closeAfterEnd" apply to every format; an object under a format's name
    /// overrides them and may add "loads" and "shows" scripts. Unknown or ill-typed fields and
    /// values out of range throw std::invalid_argument naming the field.
    static SimConfig fromJson(const nlohmann::json& json);
};

}  // namespace ads_sim
