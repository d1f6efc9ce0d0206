// Reading the autopilot's options from a scenario, and the weight they aim at.
#include "app/autopilot_options.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "game/game_rules.h"

namespace app {

// Turns a scenario's JSON object into autopilot options and works out the weight a level should
// end at. Parsing starts from the struct's defaults, overwrites the fields that are present and
// throws at the first bad one, so a caller gets complete options or an exception. The target is
// then chosen in a fixed order: offset, burst, goal, miss.
AutopilotOptions AutopilotOptions::fromJson(const nlohmann::json& j) {
    AutopilotOptions o;
    if (j.is_null()) return o;
    if (!j.is_object()) throw std::runtime_error("autopilot: expected an object");
    for (const auto& [name, value] : j.items()) {
        if (name == "aim") {
            if (value == "goal")
                o.aim = Aim::Goal;
            else if (value == "miss")
                o.aim = Aim::Miss;
            else if (value == "burst")
                o.aim = Aim::Burst;
            else
                throw std::runtime_error("autopilot.aim: \"goal\", \"miss\" or \"burst\" expected");
        } else if (name == "offset") {
            if (!value.is_number()) throw std::runtime_error("autopilot.offset: a number of kilograms expected");
            o.offset = value.get<float>();
        } else if (name == "route") {
            if (!value.is_array()) throw std::runtime_error("autopilot.route: a list of lanes expected");
            for (const auto& v : value) {
                // A null still takes up a place, since entries match rows by position: [0, null,
                // 2] fixes the first and third rows and leaves the second to the planner.
                if (v.is_null()) {
                    o.route.emplace_back();
                    continue;
                }
                // The type test comes first because get<int>() on a string would throw the JSON
                // library's own error instead of this message. A lane written as 1.0 is refused
                // too.
                if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 2)
                    throw std::runtime_error("autopilot.route: lanes are 0, 1, 2 or null");
                o.route.emplace_back(v.get<int>());
            }
        } else if (name == "missLevels") {
            if (!value.is_array()) throw std::runtime_error("autopilot.missLevels: a list of level numbers expected");
            for (const auto& v : value) {
                if (!v.is_number_integer())
                    throw std::runtime_error("autopilot.missLevels: a list of level numbers expected");
                o.missLevels.insert(v.get<int>());
            }
        } else if (name == "offer") {
            if (value != "accept" && value != "decline")
                throw std::runtime_error("autopilot.offer: \"accept\" or \"decline\" expected");
            o.acceptOffer = value == "accept";
        } else if (name == "reaction" || name == "offerPatience") {
            // NaN is not below 0, so the isfinite test is what turns it away.
            if (!value.is_number() || value.get<double>() < 0 || !std::isfinite(value.get<double>()))
                throw std::runtime_error("autopilot." + name + ": a number of seconds, 0 or more, expected");
            (name == "reaction" ? o.reaction : o.offerPatience) = value.get<double>();
        } else if (name != "comment") {
            // Unknown names throw so that a misspelt option cannot silently leave its default in
            // force; "comment" passes with its value ignored.
            throw std::runtime_error("autopilot: unknown field \"" + name + "\"");
        }
    }
    return o;
}

float AutopilotOptions::targetWeight(int level, int required) const {
    // The scale reads TOTALWEIGHT plus the offset of 20, so a required 60 kg means ending the
    // track at 40.
    const float goal = static_cast<float>(required) - game::kScaleOffset;
    // An offset overrides missLevels as well as the aim. With 30 kg required and an offset of -15,
    // 10 - 15 is clamped to 0.
    if (offset) return std::clamp(goal + *offset, 0.0f, game::kMaxWeight);
    if (aim == Aim::Burst) return game::kMaxWeight;
    if (aim != Aim::Miss && !missLevels.contains(level)) return goal;
    // A "MISSED" verdict needs the reading at least the miss distance away from the requirement.
    if (goal + game::kMissDistance <= game::kMaxWeight) return goal + game::kMissDistance;
    // The lighter side is tried once the heavier one would pass the weight limit.
    if (goal - game::kMissDistance >= 0) return goal - game::kMissDistance;
    return game::kMaxWeight;
}

}  // namespace app
