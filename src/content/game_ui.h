// The game scene's screen: every panel and label UIMANAGER drives, and the buttons bound to its
// handlers of the same name.
#pragma once

#include "engine_api/world.h"

class UIMANAGER;

namespace content {

/// Builds the canvas with UIMANAGER on it and every panel hidden as the level starts.
UIMANAGER& buildGameUi(engine::World& world);

}  // namespace content
