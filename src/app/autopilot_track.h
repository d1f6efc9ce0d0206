// What the autopilot sees of a level: the food items on the track, gathered into rows across the
// three lanes, each with the change of weight its item asks for.
#pragma once

#include <vector>

#include "app/autopilot_route.h"
#include "engine_api/world.h"

namespace app {

/// The rows of food on the track of the loaded level, by z. Items beside the track (the
/// special-food display) and kinds that do nothing on contact are left out; no lane is forced.
std::vector<RouteRow> trackRows(engine::World& world);

}  // namespace app
