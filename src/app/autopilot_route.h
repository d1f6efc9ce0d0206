// The autopilot's route planner: which lane to take in each row of food so that the weight ends
// as close as it can get to a target without bursting the body. Plain data in, plain data out.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <vector>

namespace app {

/// One row of food ahead: per lane, the change of weight its item asks for (negative lighter),
/// or nothing for an empty lane.
struct RouteRow {
    float z = 0;
    std::array<std::optional<float>, 3> delta;
    /// A lane the route must take in this row (a scenario's instruction), if any.
    std::optional<int> forced;
};

/// The lanes to take, one per row, and the weight they end at.
struct RoutePlan {
    std::vector<int> lanes;
    /// The weight after each row.
    std::vector<float> weights;
    float finalWeight = 0;
};

/// The weight after an item asking for `delta`: lighter steps below 0 are ignored (the weight
/// stays), heavier steps above the weight limit burst the body (empty result).
std::optional<float> weightAfter(float weight, float delta);
/// Every weight a run through `rows` can end at from `weight` without bursting.
std::set<float> reachableWeights(const std::vector<RouteRow>& rows, float weight);
/// The lanes that end closest to `target` without bursting, with the fewest lane changes among
/// those; `lane` is where the character is now. Empty lanes when `rows` is empty.
RoutePlan planRoute(const std::vector<RouteRow>& rows, float weight, float target, int lane);
/// The heaviest item of every row (forced lanes kept), staying in `lane` on ties: a route that
/// bursts the body as soon as the food allows. `weights` and `finalWeight` are not worked out.
RoutePlan heaviestRoute(const std::vector<RouteRow>& rows, int lane);

}  // namespace app
