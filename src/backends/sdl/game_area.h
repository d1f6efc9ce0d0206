// Where the game's portrait picture sits on a drawing surface: all of a portrait surface, or a
// 9:16 column in the middle of a landscape one, with bars beside it.
#pragma once

namespace backends::sdl {

/// A rectangle of the surface in pixels, from its top-left corner.
struct GameArea {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
    /// True when bars fill the rest of the surface.
    bool letterboxed = false;
};

/// The game's area on a surface of `width` by `height` pixels. The game is laid out for a phone
/// held upright; a surface wider than tall (a turned window, a landscape picture) shows it as a
/// 9:16 column the surface's height, centred, rather than stretching the screens and the view
/// across a shape they were not made for.
GameArea gameArea(int width, int height);

}  // namespace backends::sdl
