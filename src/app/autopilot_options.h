// What a scenario may tell the autopilot (where to steer the weight, lanes to take, how to answer
// the offer, how quickly to tap), and the weight that follows for a level.
#pragma once

#include <optional>
#include <set>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace app {

/// What a scenario's "autopilot" object may say. Every field is optional.
struct AutopilotOptions {
    /// Where the autopilot steers the weight.
    enum class Aim {
        Goal,   ///< the required weight
        Miss,   ///< at least the miss distance off it (a "MISSED" verdict)
        Burst,  ///< as heavy as the food allows, until the body bursts
    };
    Aim aim = Aim::Goal;
    /// Stored level numbers to miss even when aiming at the goal.
    std::set<int> missLevels;
    /// Aim at the required weight plus this many kilograms (instead of `aim`).
    std::optional<float> offset;
    /// Lanes (0 left, 1 middle, 2 right) to take in the first rows of every level; a null entry
    /// leaves that row to the planner.
    std::vector<std::optional<int>> route;
    /// Answer to the offer after a missed weigh-in: accept (watch the ad) or decline.
    bool acceptOffer = false;
    /// Seconds the autopilot waits after a screen appears before it taps.
    double reaction = 0.5;
    /// Seconds an accepted offer may stay up (no ad came) before the autopilot declines it.
    double offerPatience = 3.0;

    /// Reads the scenario's object; throws std::runtime_error naming a bad or unknown field.
    static AutopilotOptions fromJson(const nlohmann::json& j);

    /// The TOTALWEIGHT to end the track at in stored level `level`, whose scale must read
    /// `required` kilograms.
    float targetWeight(int level, int required) const;
    /// True when the route is simply the heaviest food (bursting, with no offset to aim at).
    bool heaviest() const { return aim == Aim::Burst && !offset; }
};

}  // namespace app
