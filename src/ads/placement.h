// Placement: the game's rewarded placements.
#pragma once

#include <cstdint>

/// Which game reward a rewarded request is for.
enum class Placement : std::int32_t {
    None = 0,
    BreakIt = 1,  ///< the next part of the special food, offered after a missed weigh-in
};
