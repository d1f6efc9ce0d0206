// The one random generator of a world, seeded for deterministic runs.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

/// Uniform random draws from a seeded generator; the same seed gives the same sequence on
/// every platform (the mapping to ranges is our own, not the standard library's).
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
    /// Restarts the sequence.
    void seed(std::uint64_t s) { gen_.seed(s); }
    /// A whole number from minInclusive to maxInclusive, both included. Swapped bounds are allowed.
    int range(int minInclusive, int maxInclusive);
    /// A float from min to max inclusive.
    float range(float min, float max);
    /// A float from 0 to 1 inclusive.
    float value();

private:
    std::mt19937_64 gen_;
};

}  // namespace engine
