// The simulated screen's layout: where a banner of a given size and anchor sits, and the
// snapshot of everything on screen that the window draws.
#pragma once

#include <map>

#include "backends/ads_sim/screen_view.h"
#include "backends/ads_sim/sim_ad_record.h"
#include "backends/ads_sim/sim_config.h"

namespace ads_sim {

/// The strip of the banner `ad` on a screen of `screenWidth` by `screenHeight` dp.
BannerOnScreen placeBanner(const AdRecord& ad, int screenWidth, int screenHeight);

/// What is on screen at game time `now` with the ads `ads`, oldest first.
ScreenView layOutScreen(const SimConfig& config, const std::map<int, AdRecord>& ads, bool inspectorOpen, double now);

}  // namespace ads_sim
