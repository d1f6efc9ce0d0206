// A small demo scene: a few objects driven by a routine, a tween and a delayed call. It shows the
// engine at work in a headless run before any game content is loaded.
#pragma once

#include "engine_api/world.h"

namespace content {

/// Registers the demo scene at `buildIndex`.
void registerDemoScene(engine::World& world, int buildIndex);

}  // namespace content
