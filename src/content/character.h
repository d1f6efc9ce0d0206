// The runner and its character: the body whose blend shape 1 widens it, bones with kinematic
// rigid bodies for the ragdoll, the hoverboard and dumbbells, the "Player" collider, the close-up
// cameras and the pose function that animates the "action" states.
#pragma once

#include <memory>

#include "content/scene_kit.h"
#include "engine_api/world.h"

namespace content {

/// Forward step of PlayerController: the runner covers 10 × Speed units a second (7.2), so a
/// one-template level runs about 20 s and a two-template level about 29 s.
constexpr float kRunnerSpeed = 0.72f;
/// Radius of the character's "Player" trigger (a capsule around the body), before the scale.
constexpr float kPlayerRadius = 0.3f;
/// Scale of the character (and everything under it): about 1.2 units tall.
constexpr float kCharacterScale = 0.7f;
/// The band of the screen (fractions of its height from the top) that the dance's close-up
/// camera draws into, 15% to 85% of its width; the level-complete screen frames it with a picture.
constexpr float kDancePictureTop = 0.105f;
constexpr float kDancePictureBottom = 0.3f;

/// Builds the runner (PlayerController, Speed kRunnerSpeed) at the origin with the character as
/// its first child, and returns the runner.
engine::Object& buildRunner(engine::World& world, std::shared_ptr<const SceneKit> kit);

}  // namespace content
