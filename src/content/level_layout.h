// The level content as data: where the lanes are, how long a template is, and every template's
// rows of food, plus the finish stage's own run-up. The scene builders turn this into objects;
// tests check from it that every level can be won from any start weight.
#pragma once

#include <array>
#include <optional>
#include <vector>

namespace content {

/// Lateral positions of the three lanes inside the runner (the character can reach ±1.1).
constexpr std::array<float, 3> kLaneX{-0.85f, 0.0f, 0.85f};
/// Length of one level template along z; the second template of a level sits at z 66.
constexpr float kTemplateLength = 66.0f;
/// Width of the track surface.
constexpr float kTrackWidth = 3.0f;
/// How far before the finish stage's origin its own stretch of track begins (the stage sits
/// 82.18 past the end of the last template).
constexpr float kStageRunUp = 82.18f;
/// The finish trigger's z relative to the stage (just before the scale).
constexpr float kFinishTriggerZ = -2.5f;
/// Length of the track behind the start line, under the camera as a level begins.
constexpr float kStartPadLength = 12.0f;
/// Height above the track at which food floats.
constexpr float kFoodHeight = 0.45f;

/// What lies in one lane of a row. `value` is the food's `foodvalue` (the weight changes by 10 × value).
struct Pickup {
    enum class Kind { Healthy, Junk, Hoverboard, Dumbbell };
    Kind kind = Kind::Healthy;
    int value = 1;
    /// A placement that becomes the most recently unlocked special food.
    bool special = false;
};

/// One row across the track: up to three pickups at a z (relative to the template or stage).
struct Row {
    float z = 0;
    std::array<std::optional<Pickup>, 3> lanes;
};

/// The rows of one stretch of track, in order of z.
struct TrackPlan {
    std::vector<Row> rows;
};

/// The level templates, at least 40, in the order Mainmanager indexes them.
const std::vector<TrackPlan>& levelPlans();
/// The rows on the finish stage's run-up (z relative to the stage, all negative).
const TrackPlan& stagePlan();

/// What the special-food templates are, in unlock order, and the look of each.
struct SpecialFoodSpec {
    const char* name;
    Pickup pickup;
};
/// The special foods, in unlock order.
const std::vector<SpecialFoodSpec>& specialFoods();

}  // namespace content
