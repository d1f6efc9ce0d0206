// What the simulated ad network shows a player in the window: banner strips, the full-screen
// test ad with its countdown and close button, and the ad inspector, drawn as UI over the game.
#pragma once

#include "engine_api/world.h"

namespace ads_sim {
class SimAdNetwork;
}

namespace app {

/// Adds an overlay canvas, kept across scene loads, that mirrors `network.view()` every frame and
/// passes the player's taps on its close buttons and banners back to the network. The network
/// must outlive the world's objects.
void installSimAdOverlay(engine::World& world, ads_sim::SimAdNetwork& network);

}  // namespace app
