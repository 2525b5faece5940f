/*
 * Checks the geometry behind sprites without drawing anything. A table of cases runs through the
 * nine-slice function, which cuts a source rectangle by its borders and pairs the parts with
 * destination rectangles; the results are checked by count, total area and selected pairs. Source
 * rectangles are y-up and destinations y-down, so the top row of a sprite has the highest source y
 * but the lowest destination y. A second test covers sprite defaults and aspect fitting.
 */
#include "engine/render/Sprite.h"

#include <gtest/gtest.h>

using eng::Rect;
using eng::SliceQuad;
using eng::SpriteBorder;

namespace {

// Looks for an exact pair in any position, so the tests do not depend on the order of the pieces.
// Only the first n entries are read, as the rest of the array may be unset.
bool hasQuad(const std::array<SliceQuad, 9>& quads, int n, const Rect& src, const Rect& dst) {
    for (int i = 0; i < n; ++i)
        if (quads[i].src == src && quads[i].dst == dst) return true;
    return false;
}

}  // namespace

TEST(NineSlice, Geometry) {
    struct Expect {
        Rect src, dst;
    };
    struct Case {
        const char* what;
        Rect src;
        SpriteBorder border;
        Rect dst;
        float scale;
        // Columns times rows that are not empty: the narrow case loses its centre column and gives
        // 2 * 3 = 6.
        int pieces;
        std::vector<Expect> expected;
    };
    const Rect sprite{0, 0, 30, 30};
    const SpriteBorder tens{10, 10, 10, 10};
    // In the first case the centre is 90 - 20 = 70 wide and 60 - 20 = 40 high. In the last, the
    // left border takes 8 of 10 source pixels and the right one gets the remaining 2, so the 40
    // pixels are shared 8:2, giving 32 and 8.
    const Case cases[] = {
        {"corners keep their size, centre stretches", sprite, tens, {100, 200, 90, 60}, 1.f, 9,
         {
             // The sprite's top-left corner (y-up rows 20..30) lands at the screen's top-left.
             {{0, 20, 10, 10}, {100, 200, 10, 10}},
             {{20, 0, 10, 10}, {180, 250, 10, 10}},
             {{10, 10, 10, 10}, {110, 210, 70, 40}},
             {{10, 20, 10, 10}, {110, 200, 70, 10}},  // top edge stretches across
             {{0, 10, 10, 10}, {100, 210, 10, 40}},   // left edge stretches down
         }},
        {"border scale doubles corners", sprite, tens, {0, 0, 100, 100}, 2.f, 9,
         {{{0, 20, 10, 10}, {0, 0, 20, 20}}, {{10, 10, 10, 10}, {20, 20, 60, 60}}}},
        {"too narrow: side borders shrink to meet, no centre column", sprite, tens, {0, 0, 10, 50}, 1.f, 6,
         {{{0, 20, 10, 10}, {0, 0, 5, 10}}, {{20, 0, 10, 10}, {5, 40, 5, 10}}}},
        {"left border only", sprite, {10, 0, 0, 0}, {0, 0, 40, 40}, 1.f, 2,
         {{{0, 0, 10, 30}, {0, 0, 10, 40}}, {{10, 0, 20, 30}, {10, 0, 30, 40}}}},
        {"sprite inside an atlas", {50, 60, 30, 30}, tens, {0, 0, 30, 30}, 1.f, 9,
         {{{50, 80, 10, 10}, {0, 0, 10, 10}}, {{60, 70, 10, 10}, {10, 10, 10, 10}}}},
        {"borders covering the whole sprite stretch to meet", {0, 0, 10, 10}, {8, 0, 8, 0}, {0, 0, 40, 10}, 1.f, 2,
         {{{0, 0, 8, 10}, {0, 0, 32, 10}}, {{8, 0, 2, 10}, {32, 0, 8, 10}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<SliceQuad, 9> quads;
        int n = eng::nineSlice(c.src, c.border, c.dst, c.scale, quads);
        EXPECT_EQ(n, c.pieces);
        // A gap or an overlap changes this sum, including for pieces the case does not list.
        float area = 0;
        for (int i = 0; i < n; ++i) area += quads[i].dst.w * quads[i].dst.h;
        EXPECT_FLOAT_EQ(area, c.dst.w * c.dst.h) << "pieces must tile the destination";
        for (const auto& e : c.expected)
            EXPECT_TRUE(hasQuad(quads, n, e.src, e.dst))
                << "missing src " << e.src.x << "," << e.src.y << " " << e.src.w << "x" << e.src.h << " -> dst "
                << e.dst.x << "," << e.dst.y << " " << e.dst.w << "x" << e.dst.h;
    }
}

TEST(Sprite, WholeAndFitAspect) {
    auto t = eng::Texture::create(40, 20, "pic");
    auto s = eng::Sprite::whole(t);
    EXPECT_EQ(s->rect(), (Rect{0, 0, 40, 20}));
    EXPECT_EQ(s->pivot(), (eng::Vec2{0.5f, 0.5f}));
    EXPECT_EQ(s->name(), "pic");
    EXPECT_FALSE(s->hasBorder());
    // A 2:1 shape in 100x100 is limited by width: 50 high, moved down by 25. A square in 100x50 is
    // limited by height: 50 wide, so x becomes 10 + 25 = 35.
    EXPECT_EQ(eng::fitAspect({0, 0, 100, 100}, 2.f), (Rect{0, 25, 100, 50}));
    EXPECT_EQ(eng::fitAspect({10, 0, 100, 50}, 1.f), (Rect{35, 0, 50, 50}));
}
