// The game's scenes: the loader (build index 1) and the game scene (build index 2), registered
// with their builders. Until the splash scene exists the game starts at the loader.
#pragma once

#include "engine_api/math.h"
#include "engine_api/world.h"
#include "shell/shell_rules.h"

namespace content {

// The scenes are registered at the build indices the shell loads.
using shell::kGameScene;
using shell::kLoaderScene;

/// Offset of the camera rig from the followed point (camfollow.offset): above and behind the
/// character; its z is also where the level intro brings the rig.
constexpr engine::Vec3 kCameraOffset{0, 3.2f, -4.2f};
/// Fraction of the remaining distance the rig covers each frame (camfollow.smoothspeed).
constexpr float kCameraSmoothing = 0.15f;
/// Upward tilt of the pivot the main camera hangs from, in degrees (see the camera rig).
constexpr float kCameraPivotTilt = 8.0f;

/// Registers the loader and the game scene on `world`, generating the shared assets once.
void registerGameScenes(engine::World& world);

}  // namespace content
