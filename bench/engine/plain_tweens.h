// The reference for the tween benchmark: float tweens kept in a plain array and stepped by a
// plain loop, with the same std::function setter and the same easing as the engine's tweens.
#pragma once

#include <functional>
#include <vector>

#include "engine_api/tween.h"

namespace bench {

class PlainTweens {
public:
    /// A tween from `from` to `to` over `duration` seconds from clock `start`.
    void add(float from, float to, double start, double duration, engine::Ease ease, std::function<void(float)> set);
    /// Sets every tween's value for clock `now`.
    void step(double now);

private:
    struct Tween {
        float from, to;
        double start, inverseDuration;
        engine::Ease ease;
        std::function<void(float)> set;
    };
    std::vector<Tween> tweens_;
};

}  // namespace bench
