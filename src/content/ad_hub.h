// The game scene's advertising objects: the request front the screens call (kept across loads)
// and the scene's ad hub.
#pragma once

#include "engine_api/world.h"

namespace content {

/// Builds the request front and the hub in the scene being built.
void buildAdHub(engine::World& world);

}  // namespace content
