// The global random generator (main thread).
//
// One Mersenne Twister (std::mt19937) drives every draw, and the mapping from its 32-bit outputs to
// ranges is our own, so a seed gives the same sequence with every standard library. Unseeded, the
// generator starts from a seed taken from the system's entropy source; `--seed N` and tests call
// `initState` for a repeatable run.
#pragma once
#include <cstdint>

namespace eng {

class Random {
public:
    // Restarts the sequence from `seed`.
    static void initState(uint32_t seed);
    // The seed last given to initState (or the one drawn at start).
    static uint32_t seed();

    // Uniform whole number with min <= n < maxExclusive, without modulo bias. Returns min when
    // maxExclusive <= min.
    static int range(int min, int maxExclusive);
    // Uniform float with min <= f <= maxInclusive (both ends reachable). Bounds may come in either order.
    static float range(float min, float maxInclusive);
    // Uniform float in [0, 1], both ends included.
    static float value();

    // The raw next 32-bit output (for code that builds its own distribution).
    static uint32_t next();
};

}  // namespace eng
