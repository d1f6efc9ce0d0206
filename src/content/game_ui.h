// The game scene's screen: every panel and label UIMANAGER drives, and the buttons bound to its
// handlers of the same name.
#pragma once

#include <vector>

#include "engine_api/world.h"
#include "promo/orbelresadjustor.h"

class UIMANAGER;

namespace content {

/// Builds the canvas with UIMANAGER on it and every panel hidden as the level starts.
UIMANAGER& buildGameUi(engine::World& world);

/// Where the screens' top row (the HUD, the settings panel, the coins of level complete) goes on
/// a very tall screen, whose top the notch may cut: as far down as the MENU button goes there.
std::vector<AspectData> tallScreenPlaces(UIMANAGER& screens, engine::Vec2 tallBand, float down);

}  // namespace content
