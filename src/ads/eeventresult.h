// eEventResult: the last known state of one ad format, shared by every format with a request guard.
#pragma once

#include <cstdint>

/// The state of one ad format.
enum class eEventResult : std::int32_t {
    none = 0,          ///< nothing loaded or requested (initial; also after a destroy or a refused load)
    failed = 1,        ///< general failure (declared; nothing sets it)
    loaded = 2,        ///< an ad is loaded and can be shown
    closed = 3,        ///< the player closed the ad
    failedToLoad = 4,  ///< the last load failed; a retry is scheduled
    failedToShow = 5,  ///< the SDK failed to show the ad
    rewarded = 6,      ///< declared; rewarded formats go to none on a reward instead
    opening = 7,       ///< the ad opened (full screen, or a banner's click-through)
    requested = 8,     ///< a load is in flight
};
