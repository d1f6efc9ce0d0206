// Reading the level's food into rows: items within half a metre of each other along z share a
// row, and each goes to the lane nearest its x.
#include "app/autopilot_track.h"

#include <algorithm>
#include <cmath>

#include "content/level_layout.h"
#include "game/food.h"
#include "engine_api/object.h"

namespace app {

namespace {

// Items further out than this are not on the track (the special-food display stands beside it).
constexpr float kTrackHalfWidth = 1.3f;
constexpr float kRowTolerance = 0.5f;

}  // namespace

std::vector<RouteRow> trackRows(engine::World& world) {
    struct Item {
        float x, z, delta;
    };
    std::vector<Item> items;
    for (FOOD* f : world.findObjectsOfType<FOOD>()) {
        const engine::Vec3 p = f->object().position();
        if (std::fabs(p.x) > kTrackHalfWidth) continue;
        const std::optional<float> delta = f->weightChange();
        if (!delta) continue;  // does nothing on contact
        items.push_back({p.x, p.z, *delta});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.z < b.z; });
    std::vector<RouteRow> rows;
    for (const Item& it : items) {
        if (rows.empty() || it.z - rows.back().z > kRowTolerance) rows.push_back({it.z, {}});
        std::size_t lane = 0;
        for (std::size_t l = 1; l < content::kLaneX.size(); ++l)
            if (std::fabs(it.x - content::kLaneX[l]) < std::fabs(it.x - content::kLaneX[lane])) lane = l;
        rows.back().delta[lane] = it.delta;
    }
    return rows;
}

}  // namespace app
