/*
 * Works out the coin price of each hint, in single precision throughout. FillWordPrices owns slots
 * 0 to 5 of the table and FillChoicePrices slots 6 to 9, so the two can run in either order on the
 * same table without overwriting each other.
 */
#include "game/board/HintPrices.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace HintPrices {

namespace {
int clampToInt(float x) {
    if (!std::isfinite(x)) return 0;
    // INT_MAX has no exact float and rounds up to 2147483648, so the test must be >=: that very
    // value would already overflow the cast.
    if (x >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (x <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(x);
}
}  // namespace

int CeilToInt(float x) { return clampToInt(std::ceil(x)); }

// std::nearbyint rounds halves to even in the default rounding mode, which the game never changes.
int RoundHalfEven(float x) { return clampToInt(std::nearbyint(x)); }

void FillWordPrices(Table& cost, const WordSettings& s, int letterCount) {
    cost[2] = s.solveTaskCost;
    cost[3] = s.pixelateCost;
    cost[4] = s.plankCost;
    cost[5] = s.erasureCost;
    const float c = static_cast<float>(s.solveTaskCost);
    const float n = static_cast<float>(std::max(letterCount, 1));
    if (s.solveTaskCost < 100) {
        cost[1] = CeilToInt(c / 1.8f);
        cost[0] = CeilToInt(c * 2.5f / n);
    } else {
        // Dividing by ten before rounding and multiplying after gives whole tens: a solve price of
        // 120 becomes 6.67, then 7, then 70.
        cost[1] = CeilToInt(c / 1.8f / 10.f) * 10;
        cost[0] = CeilToInt(c * 2.5f / n / 10.f) * 10;
    }
    if (s.revealLetterCost > 0) cost[0] = s.revealLetterCost;
}

void FillChoicePrices(Table& cost, int v) {
    cost[9] = v;
    // The other two prices build on the rounded q, not on v: a bet of 100 gives 36, then 65 and
    // 43.
    const int q = RoundHalfEven(static_cast<float>(v) / 2.8f);
    cost[6] = q;
    cost[7] = RoundHalfEven(static_cast<float>(q) * 1.8f);
    cost[8] = RoundHalfEven(static_cast<float>(q) * 1.2f);
}

}  // namespace HintPrices
