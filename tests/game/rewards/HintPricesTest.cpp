/*
 * Checks the hint price table that HintPrices fills for word levels, from the solve price and the
 * answer's length, and for choice levels, from the bet. Word prices land in slots 0 to 5 and
 * choice prices in slots 6 to 9 of a zeroed table. The expected word prices fit solve * 2.5 /
 * letters for a reveal and solve / 1.8 for a removal, rounded up.
 */
#include "game/board/HintPrices.h"

#include <gtest/gtest.h>

TEST(HintPrices, WordHintsFromTheSolvePrice) {
    // From a solve price of 100 on, results go up to whole tens: 99 gives a removal price of 55,
    // while 100 gives 55.6 and so 60.
    struct Case {
        int solve, letters, reveal, remove;
    } cases[] = {
        {90, 5, 45, 50},  {150, 5, 80, 90}, {150, 8, 50, 90}, {99, 5, 50, 55},
        {100, 5, 50, 60}, {0, 5, 0, 0},     {18, 1, 45, 10},  {1000, 3, 840, 560},
    };
    for (auto& c : cases) {
        HintPrices::Table t{};
        HintPrices::FillWordPrices(t, {c.solve, 11, 12, 13}, c.letters);
        EXPECT_EQ(t[0], c.reveal) << c.solve << "/" << c.letters;
        EXPECT_EQ(t[1], c.remove) << c.solve << "/" << c.letters;
        EXPECT_EQ(t[2], c.solve);
        EXPECT_EQ(t[3], 11);
        EXPECT_EQ(t[4], 12);
        EXPECT_EQ(t[5], 13);
    }
}

TEST(HintPrices, AnswerWithoutLettersDoesNotDivideByZero) {
    HintPrices::Table t{};
    HintPrices::FillWordPrices(t, {90}, 0);
    // Zero letters count as one: 90 * 2.5 / 1 = 225.
    EXPECT_EQ(t[0], 225);
}

TEST(HintPrices, ChoiceHintsFromTheBet) {
    struct Case {
        int v, one, two, chance;
    } cases[] = {{20, 7, 13, 8}, {50, 18, 32, 22}, {0, 0, 0, 0}, {7, 2, 4, 2}, {70, 25, 45, 30}};
    // The numbers fit a first price of bet / 2.8 with the other two taken from that rounded
    // result, times 1.8 and 1.2. For a bet of 50: 17.9 becomes 18, then 32.4 becomes 32 and 21.6
    // becomes 22.
    for (auto& c : cases) {
        HintPrices::Table t{};
        HintPrices::FillChoicePrices(t, c.v);
        EXPECT_EQ(t[6], c.one) << c.v;
        EXPECT_EQ(t[7], c.two) << c.v;
        EXPECT_EQ(t[8], c.chance) << c.v;
        EXPECT_EQ(t[9], c.v);
    }
}

TEST(HintPrices, RoundingHalvesToEven) {
    // A tie goes to the even neighbour, so a bet of 7 (7 / 2.8 = 2.5) gives 2, not 3.
    EXPECT_EQ(HintPrices::RoundHalfEven(2.5f), 2);
    EXPECT_EQ(HintPrices::RoundHalfEven(3.5f), 4);
    EXPECT_EQ(HintPrices::RoundHalfEven(-2.5f), -2);
    EXPECT_EQ(HintPrices::CeilToInt(49.5f), 50);
    EXPECT_EQ(HintPrices::CeilToInt(50.f), 50);
}

TEST(HintPrices, AFixedRevealPriceIsTheSameForEveryAnswerLength) {
    // Derived, a letter of the same picture costs more in a language with a shorter word.
    const std::pair<int, int> derived[] = {{3, 75}, {4, 57}, {5, 45}, {2, 113}};  // DOG, HUND, PERRO, EI
    for (auto [letters, price] : derived) {
        HintPrices::Table t{};
        HintPrices::FillWordPrices(t, {90}, letters);
        EXPECT_EQ(t[0], price) << letters;
    }
    for (int letters : {2, 3, 4, 5, 12}) {
        HintPrices::Table t{};
        // The fifth value is the fixed reveal price. Left out, as in the loop above, it leaves the
        // price derived from the length.
        HintPrices::FillWordPrices(t, {90, 0, 0, 0, 35}, letters);
        EXPECT_EQ(t[0], 35) << letters;
        EXPECT_EQ(t[1], 50) << "the other prices stay derived";
        EXPECT_EQ(t[2], 90);
    }
}
