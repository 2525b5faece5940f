/*
 * Checks UTF-8 decoding and encoding, case mapping one code point at a time, and composition, each
 * against literal text. The tests share no state, so they can run in any order.
 */
#include "engine/core/Unicode.h"

#include <gtest/gtest.h>

namespace u = eng::unicode;

TEST(Unicode, RoundTripsAndCountsCodePoints) {
    for (std::string s : {"", "cat", "Schildkröte", "pingüino", "château", "ß", "черепаха", "שלום", "🐢"}) {
        EXPECT_EQ(u::encode(u::decode(s)), s) << s;
    }
    EXPECT_EQ(u::length("château"), 7u);
    EXPECT_EQ(u::length("🐢"), 1u);
}

TEST(Unicode, InvalidBytesBecomeOneReplacementEach) {
    // 0xC3 starts a two-byte sequence that 'b' cannot continue, and 0xFF never occurs in UTF-8.
    // The 'b' has to survive, so decoding must resume at the very byte that broke the sequence.
    const std::string bad = std::string("a") + char(0xC3) + "b" + char(0xFF);
    EXPECT_EQ(u::decode(bad), (std::u32string{U'a', u::kReplacement, U'b', u::kReplacement}));
}

TEST(Unicode, CaseMappingPerCodePoint) {
    struct Case {
        const char* in;
        const char* lower;
        const char* upper;
    } cases[] = {
        {"Schildkröte", "schildkröte", "SCHILDKRÖTE"},
        {"PINGÜINO", "pingüino", "PINGÜINO"},
        {"Château", "château", "CHÂTEAU"},
        {"ЧЕРЕПАХА", "черепаха", "ЧЕРЕПАХА"},
        {"Straße", "straße", "STRAẞE"},  // capital sharp s: one letter stays one letter
        {"rock'n'roll 2", "rock'n'roll 2", "ROCK'N'ROLL 2"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(u::toLower(c.in), c.lower) << c.in;
        EXPECT_EQ(u::toUpper(c.in), c.upper) << c.in;
    }
}

TEST(Unicode, DisplayUpperAlwaysLowerCasesBack) {
    // Every letter a lower-cased answer can hold must come back from its shown form.
    for (char32_t c : {U'a', U'ö', U'ü', U'â', U'é', U'ñ', U'ß', U'ч', U'ı', U'ς', U'ſ', U'i', U'ǆ', U'ש', U'1'}) {
        const char32_t shown = u::displayUpper(c);
        EXPECT_EQ(u::toLower(shown), u::toLower(c)) << std::hex << unsigned(c);
        // Lower-cases first and then shows the letter, the path a stored answer takes, so ς and ſ
        // are checked in that form too.
        EXPECT_EQ(u::toLower(u::displayUpper(u::toLower(c))), u::toLower(c)) << std::hex << unsigned(c);
    }
    EXPECT_EQ(u::displayUpper(U'ö'), U'Ö');
    EXPECT_EQ(u::displayUpper(U'ß'), U'ẞ');
    EXPECT_EQ(u::toLower(U'ẞ'), U'ß');
    EXPECT_EQ(u::displayUpper(U'ı'), U'ı');  // "I" would read back as "i"
}

TEST(Unicode, ComposesDecomposedText) {
    // CC 82 is U+0302, the combining circumflex: 'a' plus a mark goes in and the single letter â
    // comes out.
    EXPECT_EQ(u::nfc("cha\xCC\x82teau"), "château");
    EXPECT_EQ(u::nfc("château"), "château");
}
