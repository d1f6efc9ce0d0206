// The splash scene (build index 0): the game's title while the studio layer starts, on one object
// kept across scene loads (remote settings, the ad facade and the ad controller).
#pragma once

#include "engine_api/world.h"
#include "shell/shell_rules.h"

namespace content {

// Registered at the build index where the game starts.
using shell::kSplashScene;

/// Registers the splash scene. The studio object reads its settings from the world's settings.
void registerSplashScene(engine::World& world);

}  // namespace content
