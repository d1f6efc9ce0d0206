// The studio layer's screens as scene content: the kept promotion canvas (toast and both
// big-picture panels, with OrbelUI), and the game scene's more-games entry, more-games screen,
// exit screen and aspect bands.
#pragma once

#include <vector>

#include "engine_api/object.h"
#include "promo/orbelresadjustor.h"
#include "engine_api/world.h"

namespace content {

/// Builds the promotion canvas on a root object kept across scene loads, with OrbelUI set up;
/// everything starts hidden.
void buildPromotionCanvas(engine::World& world);

/// Builds the game scene's promotion screens: the more-games entry on `startPanel`, the
/// more-games screen, the exit screen on the back action, and the aspect bands that move the
/// entry and `menuButton` on very tall and wide screens (read from `camera`'s aspect).
/// `alsoTall` are further places for very tall screens (the band `kTallScreens`, where the
/// menu button goes `kTallScreenDrop` units down).
void buildGamePromotion(engine::World& world, engine::Object& startPanel, engine::Object& menuButton,
                        engine::Object& camera, const std::vector<AspectData>& alsoTall = {});

/// The aspect ratios of very tall screens, and how far their top row moves down for the notch.
inline constexpr engine::Vec2 kTallScreens{0.0f, 0.5f};
inline constexpr float kTallScreenDrop = 100;

}  // namespace content
