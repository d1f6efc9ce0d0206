// Range mapping for Random: rejection sampling keeps whole numbers exactly uniform.
#include "engine_api/random.h"

#include <utility>

namespace engine {

int Random::range(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    std::uint64_t r;
    do {
        r = gen_();
    } while (r >= limit);
    return static_cast<int>(lo + static_cast<std::int64_t>(r % span));
}

float Random::value() {
    // 24 random bits over [0, 2^24] so that 1.0 itself can come up.
    std::uint64_t r = gen_() % ((1ull << 24) + 1);
    return static_cast<float>(r) / static_cast<float>(1ull << 24);
}

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

}  // namespace engine
