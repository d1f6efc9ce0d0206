// What the simulated network has on screen right now, for the window to draw: banner strips,
// the full-screen test ad with its countdown, and the inspector overlay with every ad's state.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backends/ads_sim/sim_config.h"
#include "platform/ads_sdk.h"

namespace ads_sim {

/// A banner strip on screen, in dp from the top-left corner of the screen.
struct BannerOnScreen {
    /// The ad object's number, as in recorded lines; pass it to `SimAdNetwork::bannerTapped`.
    int adId = 0;
    /// The banner's unit id.
    std::string unit;
    /// Where it is anchored.
    adsdk::AdPosition position = adsdk::AdPosition::Bottom;
    /// Left edge.
    int x = 0;
    /// Top edge.
    int y = 0;
    /// Width.
    int width = 0;
    /// Height.
    int height = 0;
    /// The player tapped it and its click-through overlay covers the game.
    bool overlayOpen = false;
};

/// The full-screen test ad on screen.
struct FullScreenOnScreen {
    /// The ad object's number.
    int adId = 0;
    /// Its format.
    Format format = Format::Interstitial;
    /// Its unit id.
    std::string unit;
    /// Rewarded formats: game seconds until the reward is earned (0 once earned); others 0.
    double countdownLeft = 0.0;
    /// Rewarded formats: the reward has been earned during this showing.
    bool rewardEarned = false;
};

/// One line of the inspector overlay.
struct AdStateLine {
    /// The ad object's number.
    int adId = 0;
    /// Its format.
    Format format = Format::Banner;
    /// Its unit id.
    std::string unit;
    /// "created", "loading", "loaded", "failedToLoad", "showing" or "shown".
    std::string state;
};

/// A snapshot of the simulated screen, taken on the main thread.
struct ScreenView {
    /// Screen width in dp.
    int screenWidth = 0;
    /// Screen height in dp.
    int screenHeight = 0;
    /// Banners that are loaded and not hidden, oldest first.
    std::vector<BannerOnScreen> banners;
    /// The full-screen ad, if one is up; it carries a close button.
    std::optional<FullScreenOnScreen> fullScreen;
    /// The ad inspector overlay is open; it lists `ads` and carries a close button.
    bool inspectorOpen = false;
    /// Every live ad object and load in flight, oldest first.
    std::vector<AdStateLine> ads;
};

}  // namespace ads_sim
