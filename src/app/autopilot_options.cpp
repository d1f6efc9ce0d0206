// Reading the autopilot's options from a scenario, and the weight they aim at.
#include "app/autopilot_options.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "game/game_rules.h"
#include "engine_api/json_fields.h"

namespace app {

namespace {

// Each member that is absent leaves the default from the struct's initialiser in place, and a null
// object returns all of them. Member names are checked before any value is read, so a misspelt
// option is an error rather than a silent default.
AutopilotOptions read(const engine::JsonField& j) {
    AutopilotOptions o;
    if (j.value()->is_null()) return o;
    j.onlyMembers({"aim", "offset", "route", "missLevels", "offer", "reaction", "offerPatience", "comment"});
    if (const engine::JsonField aim = j["aim"]; aim.present()) {
        // A value that is not a string becomes an empty name, which matches no branch and so ends
        // in the same message as an unknown word.
        const std::string name = aim.value()->is_string() ? aim.text() : std::string();
        if (name == "goal")
            o.aim = AutopilotOptions::Aim::Goal;
        else if (name == "miss")
            o.aim = AutopilotOptions::Aim::Miss;
        else if (name == "burst")
            o.aim = AutopilotOptions::Aim::Burst;
        else
            aim.fail("must be \"goal\", \"miss\" or \"burst\"");
    }
    if (const engine::JsonField offset = j["offset"]; offset.present()) o.offset = static_cast<float>(offset.number());
    if (const engine::JsonField route = j["route"]; route.present()) {
        for (std::size_t i = 0; i < route.size(); ++i) {
            const engine::JsonField lane = route.item(i);
            if (lane.value()->is_null()) {
                // The empty entry keeps later lanes on their own rows: [null, 2] leaves the first
                // row to the planner and forces lane 2 in the second.
                o.route.emplace_back();
                continue;
            }
            // The type is tested first, so 1.5 is refused here and never reaches integer().
            if (!lane.value()->is_number_integer() || lane.integer() < 0 || lane.integer() > 2)
                lane.fail("must be a lane, 0, 1 or 2, or null");
            o.route.emplace_back(lane.integer());
        }
    }
    if (const engine::JsonField levels = j["missLevels"]; levels.present()) {
        for (std::size_t i = 0; i < levels.size(); ++i) o.missLevels.insert(levels.item(i).integer());
    }
    if (const engine::JsonField offer = j["offer"]; offer.present()) {
        const std::string answer = offer.value()->is_string() ? offer.text() : std::string();
        if (answer != "accept" && answer != "decline") offer.fail("must be \"accept\" or \"decline\"");
        o.acceptOffer = answer == "accept";
    }
    if (j["reaction"].present()) o.reaction = j["reaction"].nonNegative();
    if (j["offerPatience"].present()) o.offerPatience = j["offerPatience"].nonNegative();
    return o;
}

}  // namespace

AutopilotOptions AutopilotOptions::fromJson(const nlohmann::json& j) {
    // The options are a scenario's "autopilot" member, and are named so in errors.
    return engine::rethrowAs<std::runtime_error>([&] { return read(engine::JsonField(j, "scenario", "autopilot")); });
}

// An offset overrides both the aim and missLevels, and a burst aim overrides missLevels.
float AutopilotOptions::targetWeight(int level, int required) const {
    const float goal = static_cast<float>(required) - game::kScaleOffset;
    if (offset) return std::clamp(goal + *offset, 0.0f, game::kMaxWeight);
    if (aim == Aim::Burst) return game::kMaxWeight;
    // Listed levels therefore matter only when aiming at the goal. The goal is returned unclamped,
    // so it is negative when the requirement is below the scale offset.
    if (aim != Aim::Miss && !missLevels.contains(level)) return goal;
    // A "MISSED" verdict needs the reading at least the miss distance away from the requirement.
    if (goal + game::kMissDistance <= game::kMaxWeight) return goal + game::kMissDistance;
    // The lighter side is tried only when the heavier one would pass the weight limit.
    if (goal - game::kMissDistance >= 0) return goal - game::kMissDistance;
    return game::kMaxWeight;
}

}  // namespace app
