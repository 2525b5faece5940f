// Common::Shuffle — in-place Fisher–Yates shuffle from the back, drawing from the global generator
// (eng::Random, lower bound inclusive, upper bound exclusive), so a seeded run deals the same board.
#pragma once
#include <utility>
#include <vector>

#include "engine/core/Random.h"

namespace Common {

template <class T>
void Shuffle(std::vector<T>& list) {
    int n = static_cast<int>(list.size());
    while (n > 1) {
        const int k = eng::Random::range(0, n);
        --n;
        std::swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(n)]);
    }
}

}  // namespace Common
