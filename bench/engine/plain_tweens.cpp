// The plain tween loop: progress from the clock, clamped, eased, interpolated, handed to the setter.
#include "plain_tweens.h"

#include <algorithm>

namespace bench {

void PlainTweens::add(float from, float to, double start, double duration, engine::Ease ease,
                      std::function<void(float)> set) {
    tweens_.push_back({from, to, start, duration > 0 ? 1.0 / duration : 0.0, ease, std::move(set)});
}

void PlainTweens::step(double now) {
    for (Tween& t : tweens_) {
        const float progress = std::clamp(static_cast<float>((now - t.start) * t.inverseDuration), 0.0f, 1.0f);
        const float e = engine::easeInline(t.ease, progress);
        t.set(t.from + (t.to - t.from) * e);
    }
}

}  // namespace bench
