/*
 * Pins down how a texture stores, clips, versions, scales and exchanges its pixels. Writes mark an
 * area as changed, apply() publishes it under a new version, and changedSince() tells a holder of
 * an older version which rectangle to refresh, falling back to the whole texture when it cannot be
 * more exact. The resampling functions are checked against each other on raw byte buffers, with
 * the full RGBA result as the reference. One test runs creation, filling and scaling on several
 * threads, each with its own texture.
 */
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Log.h"
#include "tests/engine/render/RenderTestSupport.h"

using eng::Color;
using eng::PixelRect;
using eng::Rgba8;
using eng::Texture;

TEST(Texture, RowsAreStoredBottomRowFirst) {
    Texture t(3, 2);
    t.setPixel32(0, 0, {1, 2, 3, 4});  // bottom-left
    t.setPixel32(2, 1, {9, 8, 7, 6});  // top-right
    const uint8_t* d = t.data();
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[3], 4);
    // The byte offset is (y * width + x) * 4: for (2, 1) in a texture 3 wide that is (3 + 2) * 4 =
    // 20.
    EXPECT_EQ(d[(1 * 3 + 2) * 4], 9);
    std::vector<Color> all = t.getPixels();
    ASSERT_EQ(all.size(), 6u);
    // getPixels() uses the same row order, so the top-right pixel is the last one, 1 * 3 + 2 = 5.
    EXPECT_EQ(all[5], Color::bytes(9, 8, 7, 6));
}

TEST(Texture, ReadsClampAndWritesOutsideAreIgnored) {
    Texture t(2, 2);
    t.setPixel(1, 1, Color::white());
    // Had this write been clamped like a read, it would have landed on (1, 1) and turned the white
    // pixel black.
    t.setPixel(5, 5, Color::black());
    t.setPixel(-1, 0, Color::black());
    // (7, 9) clamps to (1, 1), the white pixel; (-3, -3) clamps to (0, 0), which was not written
    // and is still clear.
    EXPECT_EQ(t.getPixel(7, 9), Color::white());
    EXPECT_EQ(t.getPixel(-3, -3), Color::clear());
    // A default texture has no edge pixel to clamp to, so the read falls back to clear.
    Texture empty;
    EXPECT_EQ(empty.getPixel(0, 0), Color::clear());
}

TEST(Texture, BlocksHangingOverTheEdgeAreClipped) {
    Texture t(4, 4);
    t.fill(Color::white());
    // A 3x3 brush whose bottom-left is outside the texture.
    std::vector<Color> block = t.getPixels(-1, -1, 3, 3);
    ASSERT_EQ(block.size(), 9u);
    EXPECT_EQ(block[0], Color::clear());           // (-1, -1)
    EXPECT_EQ(block[1 * 3 + 1], Color::white());   // (0, 0)
    std::vector<Color> red(9, Color(1, 0, 0, 1));
    // The block covers 3 to 5 on both axes, while the texture ends at 3.
    t.setPixels(3, 3, 3, 3, red);  // only (3, 3) lands inside
    EXPECT_EQ(t.getPixel(3, 3), Color(1, 0, 0, 1));
    EXPECT_EQ(t.getPixel(2, 3), Color::white());
    // Wrong counts are refused, not overrun.
    eng::log::setQuiet(true);
    // Nine colours are offered where 2 x 2 = 4 are needed, and then where the whole texture needs
    // 16. Both calls must leave the pixels alone, so (0, 0) stays white.
    t.setPixels(0, 0, 2, 2, red);
    t.setPixels(std::span<const Color>(red));
    eng::log::setQuiet(false);
    EXPECT_EQ(t.getPixel(0, 0), Color::white());
}

TEST(Texture, ChangedSinceNamesTheAppliedBlockOnly) {
    Texture t(100, 80);
    t.apply();
    // Taken after the first apply, so the new texture's own initial change is not part of the
    // answer.
    const uint64_t seen = t.version();
    std::vector<Color> brush(4 * 3, Color::white());
    t.setPixels(10, 20, 4, 3, brush);
    t.setPixel(30, 5, Color::white());
    t.apply();
    // The box around both writes: x runs from 10 to 30, so 21 wide, and y from 5 to 22, so 18
    // high. The brush alone covers x 10 to 13 and y 20 to 22.
    EXPECT_EQ(t.changedSince(seen), (PixelRect{10, 5, 21, 18}));
    EXPECT_TRUE(t.changedSince(t.version()).empty());
    // Two applies ago: unknown, so the whole texture.
    t.apply();
    EXPECT_EQ(t.changedSince(seen), t.bounds());
    // Raw access counts as a change of everything.
    uint64_t v = t.version();
    // The texture cannot see which bytes are written through the raw pointer, so one byte counts
    // as much as all of them.
    t.mutableData()[0] = 1;
    t.apply();
    EXPECT_EQ(t.changedSince(v), t.bounds());
}

TEST(Texture, ResizeReinitialisesAndBumpsTheVersion) {
    auto t = rendertest::solid(4, 4, {255, 0, 0, 255});
    uint64_t v = t->version();
    t->resize(2, 3);
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 3);
    // (1, 2) is the last pixel of the new size; the old red is not carried over.
    EXPECT_EQ(t->getPixel32(1, 2), (Rgba8{0, 0, 0, 0}));
    // The version moves with the resize itself, without an apply(), so holders of the old size
    // notice at once.
    EXPECT_GT(t->version(), v);
    EXPECT_EQ(t->changedSince(v), t->bounds());
}

TEST(Texture, IdsAreUniqueAndClonesAreIndependent) {
    auto a = rendertest::solid(2, 2, {1, 2, 3, 255});
    auto b = a->clone();
    EXPECT_NE(a->id(), b->id());
    b->setPixel32(0, 0, {0, 0, 0, 0});
    EXPECT_EQ(a->getPixel32(0, 0), (Rgba8{1, 2, 3, 255}));
}

TEST(Texture, ScaledCopies) {
    // Nearest keeps hard quadrant edges.
    auto q = rendertest::quadrants(2, 2, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255});
    // Going from 2 x 2 to 6 x 4, a source pixel covers 3 x 2 result pixels. The colour therefore
    // changes between x = 2 and x = 3, and (2, 1) and (3, 1) sit on either side of that edge.
    auto big = q->scaledCopy(6, 4, eng::ScaleFilter::Nearest);
    EXPECT_EQ(big->getPixel32(0, 0), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(big->getPixel32(2, 1), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(big->getPixel32(3, 1), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(big->getPixel32(5, 3), (Rgba8{255, 255, 0, 255}));

    // Bilinear works on premultiplied colour: a white shape next to transparent black pixels keeps
    // its colour at the blended edge instead of turning grey.
    Texture edge(2, 1);
    edge.setPixel32(0, 0, {255, 255, 255, 255});
    edge.setPixel32(1, 0, {0, 0, 0, 0});
    auto wide = edge.scaledCopy(8, 1, eng::ScaleFilter::Bilinear);
    for (int x = 0; x < 8; ++x) {
        Rgba8 p = wide->getPixel32(x, 0);
        // Fully transparent pixels carry no visible colour, so their red value is left unchecked.
        if (p.a > 0) {
            EXPECT_EQ(p.r, 255) << "x=" << x;
        }
    }
    EXPECT_GT(wide->getPixel32(3, 0).a, wide->getPixel32(5, 0).a);

    // Strong shrinking averages: a fine checkerboard becomes an even grey, not one of its colours.
    Texture checker(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            checker.setPixel32(x, y, (x + y) % 2 ? Rgba8{255, 255, 255, 255} : Rgba8{0, 0, 0, 255});
    // A result pixel covers 16 x 16 source pixels, half white and half black, which averages to
    // 127.5. Picking single source pixels would give 0 or 255.
    auto small = checker.scaledCopy(4, 4);
    EXPECT_TRUE(rendertest::near(small->getPixel32(1, 2), {128, 128, 128, 255}, 3));

    // A region: only that part is scaled.
    auto part = q->scaledCopy(PixelRect{1, 1, 1, 1}, 3, 3, eng::ScaleFilter::Bilinear);
    EXPECT_EQ(part->getPixel32(1, 1), (Rgba8{255, 255, 0, 255}));
}

// A window of a resample is that part of the whole one, and the alpha-only resamples are the alpha
// bytes of the RGBA ones: same size, nearest and bilinear up, bilinear down by less and by more
// than 2x (where a window cannot be made alone), from a sub-rectangle of a wider picture.
TEST(Texture, ResampledWindowsAndAlphaAreThePartsOfTheWholeRgbaResample) {
    // Rows are 26 pixels or 104 bytes apart although the picture is 23 wide. Code that took 23 * 4
    // = 92 as the row distance would drift further with each row and fail.
    constexpr int kW = 23, kH = 17, kStride = (kW + 3) * 4;
    std::vector<uint8_t> src(size_t(kStride) * kH);
    // The product is shifted and cut to its low byte, giving varied bytes that are the same on
    // each run, so a failure can be repeated.
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 2654435761u >> 13);
    struct Case {
        int dstW, dstH;
        eng::ScaleFilter filter;
        bool windowed;  // false: bilinear shrinking by more than 2x needs the whole picture
    };
    // The limit applies per axis: 14 x 10 shrinks by about 1.6 and 1.7 and can be windowed, while
    // 30 x 6 grows in width but shrinks 17 / 6, about 2.8, in height and cannot. Nearest has no
    // such limit: 9 x 40 shrinks the width by about 2.6.
    const Case cases[] = {{kW, kH, eng::ScaleFilter::Bilinear, true}, {kW, kH, eng::ScaleFilter::Nearest, true},
                          {50, 31, eng::ScaleFilter::Nearest, true},  {9, 40, eng::ScaleFilter::Nearest, true},
                          {50, 31, eng::ScaleFilter::Bilinear, true}, {14, 10, eng::ScaleFilter::Bilinear, true},
                          {5, 4, eng::ScaleFilter::Bilinear, false},  {30, 6, eng::ScaleFilter::Bilinear, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dstW << "x" << c.dstH << (c.filter == eng::ScaleFilter::Nearest ? " nearest" : " bilinear"));
        std::vector<uint8_t> rgba(size_t(c.dstW) * c.dstH * 4), alpha(size_t(c.dstW) * c.dstH);
        eng::resampleRgba(src.data(), kW, kH, kStride, rgba.data(), c.dstW, c.dstH, size_t(c.dstW) * 4, c.filter);
        eng::resampleAlpha(src.data(), kW, kH, kStride, alpha.data(), c.dstW, c.dstH, size_t(c.dstW), c.filter);
        for (size_t i = 0; i < alpha.size(); ++i) ASSERT_EQ(alpha[i], rgba[i * 4 + 3]) << "pixel " << i;
        // An off-centre window that stays inside the result: for 50 x 31 it starts at (16, 7) and
        // is 26 x 16, ending at 42 and 23.
        const PixelRect win{c.dstW / 3, c.dstH / 4, c.dstW / 2 + 1, c.dstH / 2 + 1};
        // Prefilled with 7 so that a refused window can be shown to have left the buffers
        // untouched.
        std::vector<uint8_t> part(size_t(win.w) * win.h * 4, 7), partAlpha(size_t(win.w) * win.h, 7);
        ASSERT_EQ(eng::resampleRgbaWindow(src.data(), kW, kH, kStride, c.dstW, c.dstH, win, part.data(), size_t(win.w) * 4, c.filter),
                  c.windowed);
        ASSERT_EQ(eng::resampleAlphaWindow(src.data(), kW, kH, kStride, c.dstW, c.dstH, win, partAlpha.data(), size_t(win.w), c.filter),
                  c.windowed);
        if (!c.windowed) {
            EXPECT_EQ(part, std::vector<uint8_t>(part.size(), 7)) << "nothing written";
            continue;
        }
        for (int y = 0; y < win.h; ++y)
            for (int x = 0; x < win.w; ++x) {
                // The same pixel in two buffers: in the 50 x 31 case the window's first pixel is 7
                // * 50 + 16 = 366 in the whole picture and 0 in the part.
                const size_t whole = size_t(win.y + y) * c.dstW + win.x + x, at = size_t(y) * win.w + x;
                for (int k = 0; k < 4; ++k) ASSERT_EQ(part[at * 4 + k], rgba[whole * 4 + k]) << x << "," << y;
                ASSERT_EQ(partAlpha[at], rgba[whole * 4 + 3]) << x << "," << y;
            }
    }
}

TEST(Texture, WorkerThreadsFillSeparateTexturesAtOnce) {
    constexpr int kThreads = 8;
    // Sized before the threads start: each thread writes its own element and the vector does not
    // grow, so no lock is needed.
    std::vector<std::shared_ptr<Texture>> results(kThreads);
    std::vector<std::thread> workers;
    for (int i = 0; i < kThreads; ++i)
        workers.emplace_back([&results, i] {
            auto t = Texture::create(300, 200);  // big enough for recycled storage
            for (int round = 0; round < 20; ++round) {
                t->fill(Color::bytes(uint8_t(i * 10), uint8_t(round), 0, 255));
                auto scaled = t->scaledCopy(150, 100);
                // The texture is one flat colour, so halving and enlarging it again must give that
                // colour back; any other value means storage got mixed up between threads.
                t->setPixels32(scaled->scaledCopy(300, 200, eng::ScaleFilter::Nearest)->getPixels32());
            }
            t->apply();
            results[i] = t;
        });
    for (auto& w : workers) w.join();
    std::vector<uint64_t> ids;
    for (int i = 0; i < kThreads; ++i) {
        // The last round is 19, which stays in the green channel; thread 7, for example, leaves
        // {70, 19, 0, 255}.
        EXPECT_EQ(results[i]->getPixel32(123, 45), (Rgba8{uint8_t(i * 10), 19, 0, 255}));
        ids.push_back(results[i]->id());
    }
    // std::unique() finds adjacent duplicates only, hence the sort; it returns the end when there
    // are none.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

TEST(Texture, SwappingPixelsExchangesSizesAndContentButNotIdentity) {
    Texture a(2, 1, "a"), b(1, 3, "b");
    a.setPixel32(1, 0, {1, 2, 3, 4});
    b.setPixel32(0, 2, {9, 9, 9, 9});
    a.apply();
    const uint64_t idA = a.id(), versionA = a.version(), versionB = b.version();
    // Size and pixels change places, while id and name stay with the object. Both versions must
    // rise, since both objects now show something else.
    a.swapPixels(b);
    EXPECT_EQ(a.width(), 1);
    EXPECT_EQ(a.height(), 3);
    EXPECT_EQ(a.getPixel32(0, 2), (Rgba8{9, 9, 9, 9}));
    EXPECT_EQ(b.width(), 2);
    EXPECT_EQ(b.getPixel32(1, 0), (Rgba8{1, 2, 3, 4}));
    EXPECT_EQ(a.id(), idA);
    EXPECT_EQ(a.name(), "a");
    EXPECT_GT(a.version(), versionA);
    EXPECT_GT(b.version(), versionB);
    // The whole of each counts as changed at the next apply.
    a.apply();
    EXPECT_EQ(a.changedSince(a.version() - 1), a.bounds());
}
