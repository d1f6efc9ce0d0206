// The finish stage (Mainmanager.stages[0]): its run-up with the last rows of food, the finish
// arch with the trigger tagged "FINISHTRIGGER", the weight machine tagged "WEIGHT" with needle,
// goal marker and effect, and the special-food display with its glass and percentage.
#pragma once

#include <memory>

#include "content/scene_kit.h"
#include "engine_api/world.h"

namespace content {

/// Where the weight machine (the object tagged "WEIGHT") sits relative to the stage's origin:
/// its world y is 0.15, the top of the scale's platform.
constexpr engine::Vec3 kWeightMachineOffset{0, 0.4f, 0};
/// Where the special-food display sits relative to the stage: beyond the scale, straight ahead of
/// the camera of the weigh-in close-up and, from the camera beside the scale, left of the
/// character at every body size.
constexpr engine::Vec3 kDisplayOffset{1.355f, 0.85f, 2.95f};

/// The stage template; Mainmanager places it at (0, −0.25, 148.18) or (0, −0.25, 214.18).
engine::Template finishStageTemplate(std::shared_ptr<const SceneKit> kit);

}  // namespace content
