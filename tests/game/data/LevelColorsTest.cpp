/*
 * Checks that the text colour picked for a level colour is the first readable candidate, else the
 * one with the most contrast, else the authored colour, and that the shade put between level and
 * text never costs contrast.
 */
#include "game/data/LevelColors.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Contrast.h"

namespace {
// Shifts the 24-bit value up and fills the low byte with full alpha, so 0x123456 becomes
// 0x123456FF.
eng::Color hex(uint32_t rgb) { return eng::Color::rgba(rgb << 8 | 0xFF); }
// kAuthored is in no candidate list, so getting it back proves the fallback was taken.
const eng::Color kWhite = hex(0xFFFFFF), kDark = hex(0x2B2838), kAuthored = hex(0x123456);
}  // namespace

TEST(LevelColors, TextTakesTheFirstReadableCandidateElseTheClearest) {
    struct Case {
        const char* what;
        uint32_t level;
        std::vector<eng::Color> candidates;
        eng::Color expected;
    } cases[] = {
        {"white reads on deep blue", 0x2B6BF3, {kWhite, kDark}, kWhite},
        {"white fails on yellow, the dark one reads", 0xF2B705, {kWhite, kDark}, kDark},
        {"the list's order decides when both read", 0x2B2838, {kWhite, hex(0xEEEEEE)}, kWhite},
        {"none reads: the one with most contrast", 0x3D7BFF, {kWhite, kDark}, kWhite},
        {"no candidates: the authored colour", 0xF2B705, {}, kAuthored},
    };
    for (const Case& c : cases) EXPECT_EQ(LevelColors::TextOn(hex(c.level), c.candidates, kAuthored), c.expected) << c.what;
}

TEST(LevelColors, ShadesLieAwayFromTheText) {
    const eng::Color blue = hex(0x2B6BF3), yellow = hex(0xF2B705);
    // White text gets a black shade, dark text a white one; the given 0.3 becomes its alpha.
    EXPECT_EQ(LevelColors::ShadeBehind(kWhite, blue, 0.3f), eng::Color(0, 0, 0, 0.3f));
    EXPECT_EQ(LevelColors::ShadeBehind(kDark, yellow, 0.3f), eng::Color(1, 1, 1, 0.3f));
    // So a shade between the level colour and its text only adds contrast.
    for (auto [level, text] : {std::pair{blue, kWhite}, std::pair{yellow, kDark}}) {
        const eng::Color under = eng::composite(LevelColors::ShadeBehind(text, level, 0.3f), level);
        EXPECT_GT(eng::contrastRatio(text, under), eng::contrastRatio(text, level));
    }
}
