#include "engine/core/Random.h"

#include <random>

namespace eng {
namespace {

struct Generator {
    uint32_t seed;
    std::mt19937 engine;
    Generator() : seed(std::random_device{}()), engine(seed) {}
};

Generator& gen() {
    static Generator g;
    return g;
}

}  // namespace

void Random::initState(uint32_t seed) {
    gen().seed = seed;
    gen().engine.seed(seed);
}

uint32_t Random::seed() { return gen().seed; }

uint32_t Random::next() { return static_cast<uint32_t>(gen().engine()); }

int Random::range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // The span fits in 32 bits unsigned even for the full int range.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Rejection sampling: accept only draws below the largest multiple of `span`, so every value
    // in the range has the same number of pre-images.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t x;
    do {
        x = next();
    } while (x >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(x % span));
}

float Random::value() {
    // 24 random bits map exactly onto floats; dividing by 2^24 - 1 makes 1.0 reachable.
    return static_cast<float>(next() >> 8) * (1.0f / 16777215.0f);
}

float Random::range(float min, float maxInclusive) {
    const float t = value();
    float r = min + (maxInclusive - min) * t;
    // Rounding of the product must not step outside the bounds.
    const float lo = min < maxInclusive ? min : maxInclusive;
    const float hi = min < maxInclusive ? maxInclusive : min;
    if (r < lo) r = lo;
    if (r > hi) r = hi;
    return r;
}

}  // namespace eng
