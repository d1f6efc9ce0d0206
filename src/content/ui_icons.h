// The small pictures of the game's buttons, drawn from pixel rules in one look: a white glyph
// (tinted by the image that shows it) for sound, vibration, sharing and the channel, and a gold
// coin in its own colours.
#pragma once

#include "engine_api/ui_graphics.h"

namespace content {

/// Side of every icon picture, in pixels.
constexpr int kIconSize = 64;

/// The pictures the buttons show. Each sprite is named "icon_" and what it shows.
enum class Icon { Sound, Vibration, Share, Channel, Coin };

/// A new sprite of `icon` (null only if the texture cannot be made).
engine::ui::SpriteHandle iconSprite(Icon icon);

}  // namespace content
