// Banner placement and the screen snapshot of the simulated network.
#include "backends/ads_sim/sim_layout.h"

#include <algorithm>
#include <cmath>

#include "backends/ads_sim/sim_names.h"

namespace ads_sim {

BannerOnScreen placeBanner(const AdRecord& ad, int screenWidth, int screenHeight) {
    BannerOnScreen banner{ad.id, ad.unit, ad.position};
    int width = ad.size.width == adsdk::AdSize::kFullWidth ? screenWidth : ad.size.width;
    width = std::clamp(width, 1, screenWidth);
    int height = ad.size.height;
    if (ad.size.kind == adsdk::AdSize::Kind::AnchoredAdaptive) {
        // The simulated network's rule for adaptive heights: a fixed share of the width, kept within
        // the heights phones actually get.
        const bool landscape = ad.size.orientation == adsdk::AdOrientation::Landscape ||
                               (ad.size.orientation == adsdk::AdOrientation::Current && screenWidth > screenHeight);
        height = landscape ? std::clamp(static_cast<int>(std::lround(width / 12.8)), 32, 90)
                           : std::clamp(static_cast<int>(std::lround(width / 6.4)), 50, 90);
    }
    height = std::clamp(height, 1, screenHeight);
    banner.width = width;
    banner.height = height;
    // Anchors on the left or right edge sit flush with it, the others are centred across; anchors
    // at the top sit flush with it, the centre anchor is centred down, the rest sit at the bottom.
    const adsdk::AdPosition at = ad.position;
    const bool left = at == adsdk::AdPosition::TopLeft || at == adsdk::AdPosition::BottomLeft;
    const bool right = at == adsdk::AdPosition::TopRight || at == adsdk::AdPosition::BottomRight;
    const bool top =
        at == adsdk::AdPosition::Top || at == adsdk::AdPosition::TopLeft || at == adsdk::AdPosition::TopRight;
    const int spareX = screenWidth - width;
    const int spareY = screenHeight - height;
    banner.x = left ? 0 : right ? spareX : spareX / 2;
    banner.y = top ? 0 : at == adsdk::AdPosition::Center ? spareY / 2 : spareY;
    banner.overlayOpen = ad.overlayOpen;
    return banner;
}

ScreenView layOutScreen(const SimConfig& config, const std::map<int, AdRecord>& ads, bool inspectorOpen, double now) {
    ScreenView view;
    view.screenWidth = config.screenWidth;
    view.screenHeight = config.screenHeight;
    view.inspectorOpen = inspectorOpen;
    for (const auto& [id, ad] : ads) {
        view.ads.push_back(AdStateLine{id, ad.format, ad.unit, statusName(ad.status)});
        if (ad.format == Format::Banner && ad.hasContent && !ad.hidden) {
            view.banners.push_back(placeBanner(ad, config.screenWidth, config.screenHeight));
        }
        if (ad.onScreen) {
            FullScreenOnScreen full{id, ad.format, ad.unit};
            full.rewardEarned = ad.rewardGranted;
            if (isRewardedFormat(ad.format) && !ad.rewardGranted) {
                full.countdownLeft = std::max(0.0, ad.openedAt + config.format(ad.format).adSeconds - now);
            }
            view.fullScreen = full;
        }
    }
    return view;
}

}  // namespace ads_sim
