// One ad object as the simulated network keeps it: its handlers (shared with the object handed to
// the game), where it is in its life and where it sits on the screen.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "backends/ads_sim/sim_config.h"
#include "platform/ads_sdk.h"

namespace ads_sim {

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

/// Every format but the banner covers the screen when shown.
constexpr bool isFullScreen(Format format) { return format != Format::Banner; }
/// The formats that count down to a reward while shown.
constexpr bool isRewardedFormat(Format format) {
    return format == Format::Rewarded || format == Format::RewardedInterstitial;
}
/// The formats delivered loaded, whose shows raise the full-screen content events.
constexpr bool usesPresentEvents(Format format) {
    return format == Format::RewardedInterstitial || format == Format::AppOpen;
}

/// The network's record of one ad object or delivered load.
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

}  // namespace ads_sim
