/*
 * Checks the contrast helpers with colours written as hex literals: the ratio of two colours, the
 * shading that moves an ink until it reaches a wanted ratio, and the blending of a translucent
 * colour over another. The shading results are judged with the ratio and luminance functions, so
 * an error in those shows in more than one test.
 */
#include "engine/core/Contrast.h"

#include <gtest/gtest.h>

namespace {
// Appends a full alpha byte: 0x102030 becomes 0x102030FF. The shift binds tighter than the or.
eng::Color hex(uint32_t rgb) { return eng::Color::rgba(rgb << 8 | 0xFF); }
}  // namespace

TEST(Contrast, RatiosAsWcagDefinesThem) {
    struct Case {
        uint32_t a, b;
        float ratio;
    } cases[] = {
        {0x000000, 0xFFFFFF, 21.f},
        {0xFFFFFF, 0xFFFFFF, 1.f},
        {0x767676, 0xFFFFFF, 4.54f},  // the lightest grey that passes AA on white
        {0x777777, 0xFFFFFF, 4.48f},
        {0xF2B705, 0xFFFFFF, 1.82f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(eng::contrastRatio(hex(c.a), hex(c.b)), c.ratio, 0.005f) << std::hex << c.a << " on " << c.b;
        // The order of the two colours must not matter, whichever is the lighter.
        EXPECT_FLOAT_EQ(eng::contrastRatio(hex(c.a), hex(c.b)), eng::contrastRatio(hex(c.b), hex(c.a)));
    }
    // Alpha does not take part.
    EXPECT_FLOAT_EQ(eng::contrastRatio({0, 0, 0, 0.2f}, eng::Color::white()), 21.f);
}

TEST(Contrast, ShadingMovesInkJustFarEnough) {
    struct Case {
        const char* what;
        uint32_t ink, background;
        bool darker;
    } cases[] = {
        {"yellow on white darkens", 0xF2B705, 0xFFFFFF, true},
        {"blue on near-black lightens", 0x2B6BF3, 0x1E1E1E, false},
        {"pink on cream darkens", 0xEC4899, 0xFFFDF7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const eng::Color shaded = eng::shadeToContrast(hex(c.ink), hex(c.background), 4.5f);
        const float ratio = eng::contrastRatio(shaded, hex(c.background));
        EXPECT_GE(ratio, 4.5f);
        EXPECT_LT(ratio, 4.6f) << "moved further than needed";
        // The luminance comparison gives the direction: true when the ink got darker, false when
        // it got lighter.
        EXPECT_EQ(eng::relativeLuminance(shaded) < eng::relativeLuminance(hex(c.ink)), c.darker);
    }
    // Ink that already reads, with its alpha, comes back unchanged; no ink reaches an impossible ratio.
    const eng::Color dark{0.17f, 0.16f, 0.22f, 0.5f};
    EXPECT_EQ(eng::shadeToContrast(dark, eng::Color::white(), 4.5f), dark);
    // Black on white gives 21, the highest ratio there is, so 30 is out of reach and the ink ends
    // at black.
    EXPECT_EQ(eng::shadeToContrast(hex(0x808080), eng::Color::white(), 30.f), eng::Color::black());
}

TEST(Contrast, CompositeBlendsByTheTopAlpha) {
    EXPECT_EQ(eng::composite({0, 0, 0, 0.5f}, eng::Color::white()), eng::Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(eng::composite(hex(0x102030), eng::Color::white()), hex(0x102030));
}
