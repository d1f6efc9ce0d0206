// Where the world's view sits on a drawing surface: all of a portrait surface, or a 9:16 column
// in the middle of a landscape one, with bars beside it (the UI covers the whole surface).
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

/// The world's area on a surface of `width` by `height` pixels. The world is made for a phone
/// held upright; a surface wider than tall (a turned window, a landscape picture) shows it as a
/// 9:16 column the surface's height, centred, rather than stretching the view across a shape
/// it was not made for.
GameArea gameArea(int width, int height);

}  // namespace backends::sdl
