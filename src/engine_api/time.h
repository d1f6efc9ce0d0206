// The game clock, read once at the start of every frame.
#pragma once

#include <cstdint>

namespace engine {

/// How far apart two clock readings may be and still count as the same moment: clock values
/// are sums of float steps, so a moment due at 2.0 s may read 1.9999999 in its frame.
inline constexpr double kClockEpsilon = 1e-6;

/// Frame timing. All values are fixed for the whole frame.
struct Time {
    double time = 0;               ///< game clock in seconds (scaled)
    float deltaTime = 0;           ///< this frame's scaled frame time in seconds
    double unscaledTime = 0;       ///< clock in seconds, not affected by timeScale
    float unscaledDeltaTime = 0;   ///< this frame's unscaled frame time
    float timeScale = 1;           ///< factor from real to game time; 0 pauses game time
    float maximumDeltaTime = 1.0f / 3.0f;  ///< longer frames are clamped to this
    std::int64_t frameCount = 0;   ///< frames started so far (the first frame is 1)
};

}  // namespace engine
