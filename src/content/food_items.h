// Templates of the things the character can run through: food of each kind and value, the two
// pickups, the special foods and the cash prize of the special-food display.
#pragma once

#include <memory>

#include "content/level_layout.h"
#include "content/scene_kit.h"
#include "engine_api/world.h"

namespace content {

/// Radius of a food item's trigger.
constexpr float kFoodTriggerRadius = 0.25f;

/// A pickup as level content places it: FOOD on a trigger, a model, a value label and, for
/// healthy and junk food, a "WaterExplosion" splash. Its own pose: floating at kFoodHeight.
engine::Template foodTemplate(std::shared_ptr<const SceneKit> kit, const Pickup& pickup);
/// A special food (an ordinary pickup with its own look), for Mainmanager.spclfood.
engine::Template specialFoodTemplate(std::shared_ptr<const SceneKit> kit, const SpecialFoodSpec& spec);
/// The cash prize (a model only) for Mainmanager.cash.
engine::Template cashTemplate(std::shared_ptr<const SceneKit> kit);

/// Places a copy of `t` under `parent` at `localPosition` (relative to the parent), keeping the
/// template's own rotation.
engine::Object& placeChild(engine::World& world, const engine::Template& t, engine::Object& parent,
                           engine::Vec3 localPosition);

}  // namespace content
