// The route planner: a search over the weights each row can lead to, keeping for every
// (weight, lane) the way there with the fewest lane changes.
#include "app/autopilot_route.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "game/game_rules.h"

namespace app {

namespace {

// Weights are compared in tenths of a kilogram.
int key(float w) { return static_cast<int>(std::lround(w * 10)); }
// Undoes key() up to rounding: 12.34 becomes 123 and comes back as 12.3. Integer keys let weights
// that differ by float error share one map entry.
float weightOf(int k) { return static_cast<float>(k) / 10.0f; }

}  // namespace

std::optional<float> weightAfter(float weight, float delta) {
    const float next = weight + delta;
    // A lighter item that would go below 0 has no effect at all: 3 with -5 stays 3 and is not cut
    // to 0. Landing exactly on the limit does not burst.
    if (delta < 0) return next >= 0 ? next : weight;
    if (next > game::kMaxWeight) return std::nullopt;
    return next;
}

// Sweeps the rows with a set of weight keys, so equal weights merge instead of multiplying by
// three per row. The result is empty when every way bursts.
std::set<float> reachableWeights(const std::vector<RouteRow>& rows, float weight) {
    std::set<int> now{key(weight)};
    for (const RouteRow& row : rows) {
        std::set<int> next;
        for (int k : now)
            for (const auto& d : row.delta) {
                if (!d) {
                    next.insert(k);
                    continue;
                }
                if (auto w = weightAfter(weightOf(k), *d)) next.insert(key(*w));
            }
        now = std::move(next);
    }
    std::set<float> out;
    for (int k : now) out.insert(weightOf(k));
    return out;
}

RoutePlan planRoute(const std::vector<RouteRow>& rows, float weight, float target, int lane) {
    struct Step {
        int changes;
        int prevKey, prevLane;
    };
    // layers[i] maps (weight key, lane) after row i to the cheapest way there.
    std::vector<std::map<std::pair<int, int>, Step>> layers(rows.size());
    // The start state's predecessor fields are fillers; the walk back stops before reading them.
    std::map<std::pair<int, int>, Step> start{{{key(weight), lane}, {0, 0, 0}}};
    const std::map<std::pair<int, int>, Step>* previous = &start;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const auto& [state, step] : *previous) {
            const auto [k, fromLane] = state;
            for (int l = 0; l < 3; ++l) {
                if (rows[i].forced && *rows[i].forced != l) continue;
                const auto& d = rows[i].delta[static_cast<std::size_t>(l)];
                std::optional<float> w = d ? weightAfter(weightOf(k), *d) : weightOf(k);
                if (!w) continue;
                const int changes = step.changes + (l != fromLane ? 1 : 0);
                auto [it, added] = layers[i].try_emplace({key(*w), l}, Step{changes, k, fromLane});
                // Two ways can meet in the same weight and lane. The one with fewer changes
                // replaces the other, and on a tie the first found stays.
                if (!added && changes < it->second.changes) it->second = {changes, k, fromLane};
            }
        }
        previous = &layers[i];
    }
    RoutePlan plan;
    plan.finalWeight = weight;
    if (rows.empty()) return plan;
    const auto& last = layers.back();
    if (last.empty()) {  // every way bursts: stay in the lane, a burst is coming anyway
        // The weights stay empty here, so Autopilot::steer has nothing to compare and does not
        // replan.
        plan.lanes.assign(rows.size(), lane);
        return plan;
    }
    auto best = last.begin();
    auto cost = [target](const auto& entry) {
        // Pairs compare distance first, then changes. For a target of 40.0, ending at 40.1 after
        // three changes (1, 3) beats 39.8 after none (2, 0).
        return std::pair{std::abs(entry.first.first - key(target)), entry.second.changes};
    };
    for (auto it = last.begin(); it != last.end(); ++it)
        if (cost(*it) < cost(*best)) best = it;
    plan.finalWeight = weightOf(best->first.first);
    plan.lanes.resize(rows.size());
    plan.weights.resize(rows.size());
    std::pair<int, int> state = best->first;
    // Follows the stored predecessors from the best end state back to row 0. Testing before the
    // decrement keeps the unsigned index from wrapping.
    for (std::size_t i = rows.size(); i-- > 0;) {
        plan.lanes[i] = state.second;
        plan.weights[i] = weightOf(state.first);
        const Step& s = layers[i].at(state);
        state = {s.prevKey, s.prevLane};
    }
    return plan;
}

RoutePlan heaviestRoute(const std::vector<RouteRow>& rows, int lane) {
    RoutePlan plan;
    for (const RouteRow& row : rows) {
        if (row.forced) {
            lane = *row.forced;
        } else {
            // An empty lane counts as 0 and so beats a lighter item. From lane 0 with -5, empty,
            // 3, the loop moves to lane 1, then to lane 2, and the next row starts from there.
            auto gain = [&](int l) { return row.delta[static_cast<std::size_t>(l)].value_or(0.0f); };
            for (int l = 0; l < 3; ++l)
                if (gain(l) > gain(lane)) lane = l;
        }
        plan.lanes.push_back(lane);
    }
    return plan;
}

}  // namespace app
