// The 9:16 column of a landscape surface.
#include "backends/sdl/game_area.h"

#include <algorithm>

namespace backends::sdl {

GameArea gameArea(int width, int height) {
    // A zero or negative side becomes 1, so the area is never empty.
    width = std::max(1, width);
    height = std::max(1, height);
    if (width <= height) return {0, 0, width, height, false};
    // Adding 8 rounds to the nearest pixel: height 1080 gives 607.5, so 608.
    const int column = std::max(1, std::min(width, (height * 9 + 8) / 16));
    return {(width - column) / 2, 0, column, height, true};
}

}  // namespace backends::sdl
