#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using eng::Random;

namespace {
std::vector<int> draws(uint32_t seed, int n, int lo, int hi) {
    Random::initState(seed);
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::range(lo, hi));
    return out;
}
}  // namespace

TEST(Random, ASeedGivesTheSameSequenceEverywhere) {
    EXPECT_EQ(draws(12345, 50, 0, 100), draws(12345, 50, 0, 100));
    EXPECT_NE(draws(12345, 50, 0, 100), draws(12346, 50, 0, 100));
    // Pinned: the mapping from the standard engine's outputs is ours, so these values hold with any
    // standard library (checked against an independent Mersenne Twister). A change here changes every
    // seeded run and the driver scripts that pass --seed.
    EXPECT_EQ(draws(12345, 8, 0, 100), (std::vector<int>{90, 81, 85, 53, 84, 37, 10, 58}));
    Random::initState(12345);
    EXPECT_FLOAT_EQ(Random::value(), 0.92961609f);
    EXPECT_EQ(Random::seed(), 12345u);
}

TEST(Random, IntegersStayInsideTheirBoundsAndCoverThem) {
    struct Case {
        int lo, hi;
    } cases[] = {{0, 1}, {0, 2}, {-3, 4}, {5, 6}, {0, 1000}, {INT_MIN, INT_MAX}, {-10, -5}};
    Random::initState(1);
    for (const auto& c : cases) {
        for (int i = 0; i < 2000; ++i) {
            const int v = Random::range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
        }
    }
    // An empty or reversed range gives its lower bound.
    EXPECT_EQ(Random::range(7, 7), 7);
    EXPECT_EQ(Random::range(7, 3), 7);

    // Every value of a small range turns up about equally often (a shuffle relies on it).
    int counts[6] = {};
    for (int i = 0; i < 60000; ++i) ++counts[Random::range(0, 6)];
    for (int c : counts) {
        EXPECT_GT(c, 9400);
        EXPECT_LT(c, 10600);
    }
}

TEST(Random, FloatsIncludeBothEnds) {
    Random::initState(2);
    for (int i = 0; i < 5000; ++i) {
        const float v = Random::range(0.1f, 0.45f);
        ASSERT_GE(v, 0.1f);
        ASSERT_LE(v, 0.45f);
        const float r = Random::range(3.f, -3.f);  // reversed bounds
        ASSERT_GE(r, -3.f);
        ASSERT_LE(r, 3.f);
        const float u = Random::value();
        ASSERT_GE(u, 0.f);
        ASSERT_LE(u, 1.f);
    }
    EXPECT_EQ(Random::range(2.5f, 2.5f), 2.5f);
    double sum = 0;
    for (int i = 0; i < 20000; ++i) sum += Random::value();
    EXPECT_NEAR(sum / 20000, 0.5, 0.01);
}
