/*
 * Pins down how an answer becomes cells on the board: split over two rows, reversed for
 * right-to-left play, topped up with filler letters, and how a list is shuffled. The result of
 * TwoLines goes on into Cells, where an empty one means that the answer stays on one row. Tests
 * that draw fillers or shuffle seed the global generator first, so that a failure repeats.
 */
#include "game/board/AnswerLayout.h"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/Unicode.h"
#include "game/board/Shuffle.h"

namespace {
std::string twoLines(const std::string& answer, int L) {
    // L counts code points, not bytes: "schildkröte" is 11 cells although its ö takes two bytes in
    // UTF-8.
    return eng::unicode::encode(AnswerLayout::TwoLines(eng::unicode::decode(answer), L));
}
}  // namespace

// Both rows get the width of the longer line, and an odd padding cell goes in front: "big_red" (7)
// beside "apple_tree" (10) needs three, two before and one after. The space at the break is
// dropped.
TEST(AnswerLayoutTwoLines, Table) {
    struct Case {
        const char* answer;
        int L;
        const char* expected;
    } cases[] = {
        {"big red apple tree", 12, "__big_red_apple_tree"},
        {"ice cream", 12, ""},                          // short enough for one line
        {"abcdefghijklmnopqrstuvwxyz", 12, ""},         // one word never splits
        {"hello world", 11, ""},                        // exactly L stays on one line
        {"hello worlds", 11, "_helloworlds"},            // L + 1: two rows of six
        {"aaaaaaaaaaaaaaa b", 12, "aaaaaaaaaaaaaaa_______b_______"},  // second line padded front first
        {"aa bb cc dd ee ff", 8, "aa_bb_ccdd_ee_ff"},      // equal halves need no padding
        {"schildkröte und hase", 12, "schildkröte__und_hase_"},
        {"ab cdefghijklmnop", 12, "______ab______cdefghijklmnop"},  // the last word alone is too long
    };
    for (auto& c : cases) EXPECT_EQ(twoLines(c.answer, c.L), c.expected) << c.answer << " L=" << c.L;
}

TEST(AnswerLayoutTwoLines, MovesTheFailedWordDownWhenTheFirstLineIsTooLong) {
    // Walk: "ff" fits, "ee_ff" fits, "dddddddd_ee_ff" (14) fails; F = "a_b_c_dddddddd" (14) >= 14 and > 12,
    // so "dddddddd" goes down: F = "a_b_c", S = "dddddddd_ee_ff".
    EXPECT_EQ(twoLines("a b c dddddddd ee ff", 12), "_____a_b_c____dddddddd_ee_ff");
}

TEST(AnswerLayoutTwoLines, HalvesAreAlwaysEqual) {
    const char* answers[] = {"big red apple tree", "a bb ccc dddd eeeee ffffff", "x yyyyyyyyyyyyyyyyyyyy z",
                             "one two three four five six seven", "w w w w w w w w w w w w w w"};
    for (const char* a : answers)
        for (int L = 1; L <= 20; ++L) {
            auto cells = AnswerLayout::TwoLines(eng::unicode::decode(a), L);
            // An answer that stays on one row gives 0 cells, which passes as well.
            EXPECT_EQ(cells.size() % 2, 0u) << a << " L=" << L;
        }
}

TEST(AnswerLayoutCells, OneTwoLineAndRightToLeft) {
    const std::u32string answer = U"big red apple tree";
    const std::u32string two = AnswerLayout::TwoLines(answer, 12);
    EXPECT_EQ(AnswerLayout::Cells(answer, two, false), U"__big_red_apple_tree");
    // The whole string is reversed, not each row, so the cells of "apple_tree" come first.
    EXPECT_EQ(AnswerLayout::Cells(answer, two, true), U"eert_elppa_der_gib__");
    EXPECT_EQ(AnswerLayout::Cells(U"ice cream", U"", false), U"ice cream");
    EXPECT_EQ(AnswerLayout::Cells(U"ice cream", U"", true), U"maerc eci");
    EXPECT_EQ(AnswerLayout::LettersOnly(U"ice cream", false), U"icecream");
    EXPECT_EQ(AnswerLayout::LettersOnly(U"ice cream", true), U"maerceci");
}

// The size is the larger of the answer's length and `full`: 14 letters with 12 asked for stay 14.
// The answer leads the pool in its own order, so mixing the letters is left to the caller.
TEST(AnswerLayoutPool, Sizes) {
    eng::Random::initState(7);
    const std::vector<char32_t> filler{U'x', U'y', U'z', U'q', U'w', U'k', U'j', U'v'};
    struct Case {
        const char32_t* answer;
        int full;
        size_t expected;
    } cases[] = {{U"cat", 12, 12}, {U"icecream", 12, 12}, {U"abcdefghijklmn", 12, 14}, {U"cat", 3, 3}, {U"cat", 0, 3}};
    for (auto& c : cases) {
        auto pool = AnswerLayout::LetterPool(c.answer, filler, c.full);
        EXPECT_EQ(pool.size(), c.expected) << c.full;
        EXPECT_TRUE(std::equal(pool.begin(), pool.begin() + std::char_traits<char32_t>::length(c.answer), c.answer));
    }
}

TEST(AnswerLayoutPool, FillersRepeatOnlyAfterThePoolIsUsedUp) {
    const std::vector<char32_t> filler{U'a', U'b', U'c', U'd', U'e'};
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        eng::Random::initState(seed);
        auto pool = AnswerLayout::LetterPool(U"z", filler, 1 + 12);  // 12 fillers: 5 + 5 + 2
        ASSERT_EQ(pool.size(), 13u);
        for (size_t round = 0; round < 2; ++round) {
            std::vector<char32_t> five(pool.begin() + 1 + round * 5, pool.begin() + 6 + round * 5);
            // Sorting removes the draw order; the comparison works only while `filler` itself is
            // listed in ascending order.
            std::sort(five.begin(), five.end());
            EXPECT_EQ(five, filler) << "seed " << seed;
        }
        // Index 0 is the answer and 1 to 10 are two full rounds, so these two open the third and
        // must differ.
        EXPECT_NE(pool[11], pool[12]);
    }
}

TEST(AnswerLayoutPool, NoFillerLettersGivesTheAnswerOnly) {
    EXPECT_EQ(AnswerLayout::LetterPool(U"cat", {}, 12), (std::vector<char32_t>{U'c', U'a', U't'}));
}

TEST(CommonShuffle, FisherYatesFromTheBackWithTheGlobalGenerator) {
    // The same draws by hand: k in [0, n), then swap list[k] and list[n - 1].
    eng::Random::initState(42);
    std::vector<int> expected{0, 1, 2, 3, 4, 5, 6, 7};
    for (int n = 8; n > 1; --n) std::swap(expected[size_t(eng::Random::range(0, n))], expected[size_t(n - 1)]);

    // The same seed again replays the seven draws made above; one draw more or fewer in Shuffle
    // would change the order.
    eng::Random::initState(42);
    std::vector<int> list{0, 1, 2, 3, 4, 5, 6, 7};
    Common::Shuffle(list);
    EXPECT_EQ(list, expected);

    std::vector<int> empty, one{9};
    Common::Shuffle(empty);
    Common::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{9});
}

TEST(CommonShuffle, EveryOrderIsReachable) {
    eng::Random::initState(3);
    std::map<std::vector<int>, int> seen;
    for (int i = 0; i < 6000; ++i) {
        std::vector<int> v{1, 2, 3};
        Common::Shuffle(v);
        ++seen[v];
    }
    // Checked first because the loop below visits only orders that occurred and would miss an
    // absent one.
    ASSERT_EQ(seen.size(), 6u);
    // 6000 shuffles over 3! = 6 orders average 1000 each; 150 is about five standard deviations
    // (29).
    for (auto& [order, count] : seen) EXPECT_NEAR(count, 1000, 150);
}
