/*
 * Exercises the two picture-changing material kinds, cell averaging and alpha masking, at two
 * levels. Most checks call resolve directly with a picture and its bounds and inspect the texture
 * that comes back; two draw through a headless renderer and read the captured frame. Texture
 * version numbers tell whether a resolve rebuilt its result or reused it, so tests note a version
 * before changing an input. Writes to a picture or mask count only after apply, which is why each
 * edit is followed by it before the next resolve that should see it.
 */
#include "engine/render/Material.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>

#include "engine/render/Renderer.h"
#include "tests/engine/render/RenderTestSupport.h"

using eng::Material;
using eng::MaterialKind;
using eng::PixelRect;
using eng::Rgba8;
using rendertest::screenPixel;

namespace {

const Rgba8 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};

}  // namespace

TEST(PixelCells, TwoByTwoCellsOfAFourColourPictureDrawFourFlatBlocks) {
    // Each quadrant holds its colour with a sprinkle of the others, so only the cell average is flat.
    auto picture = rendertest::quadrants(16, 16, kRed, kGreen, kBlue, kYellow);
    // The odd pixels go into the bottom-left (red) and top-right (yellow) quadrants, since texture
    // rows count upwards. With 2 x 2 cells over 16 x 16, each cell averages 8 x 8 = 64 pixels.
    picture->setPixel32(1, 1, kBlue);
    picture->setPixel32(14, 14, kRed);
    picture->apply();
    auto material = Material::create(MaterialKind::PixelCells);
    material->setFloat(Material::kPixelCountU, 2);
    material->setFloat(Material::kPixelCountV, 2);

    auto renderer = eng::Renderer::createHeadless(64, 48);
    ASSERT_TRUE(renderer);
    auto sprite = eng::Sprite::whole(picture);
    for (int frame = 0; frame < 4; ++frame) {  // the first frames draw directly, later ones baked
        SCOPED_TRACE(frame);
        renderer->beginFrame(eng::Color::black());
        // The sprite is 40 x 40 at (10, 4), so each cell covers 20 x 20 screen pixels and the
        // second column and row begin at 30 and 24.
        renderer->drawSprite(*sprite, {10, 4, 40, 40}, eng::Color::white(), material.get());
        auto shot = renderer->capture();
        renderer->endFrame();
        ASSERT_TRUE(shot);
        // Screen top-left block is the picture's top-left quadrant (blue), and so on.
        struct Block {
            int x0, y0;
            Rgba8 colour;
        };
        // One odd pixel in 64 moves a cell's average by 4/255.
        const Rgba8 redMix{251, 0, 4, 255}, yellowMix{255, 251, 0, 255};
        for (const Block& b : {Block{10, 4, kBlue}, Block{30, 4, yellowMix}, Block{10, 24, redMix},
                               Block{30, 24, kGreen}}) {
            Rgba8 first = screenPixel(*shot, b.x0, b.y0);
            EXPECT_TRUE(rendertest::near(first, b.colour, 1)) << "block at " << b.x0 << "," << b.y0;
            for (int y = b.y0; y < b.y0 + 20; ++y)
                for (int x = b.x0; x < b.x0 + 20; ++x)
                    ASSERT_EQ(screenPixel(*shot, x, y), first) << "not flat at " << x << "," << y;
        }
        // One pixel left of the sprite's edge at x = 10 must stay background, so the enlarged
        // cells do not spill outside the destination.
        EXPECT_EQ(screenPixel(*shot, 9, 10), (Rgba8{0, 0, 0, 255}));
    }
}

TEST(PixelCells, CellsAreFlatAndCountsAreKeptSensible) {
    auto picture = rendertest::detailed(50, 30, false);
    struct Case {
        float u, v;
        int wantU, wantV;
    };
    // Counts round to the nearest whole number (4.6 gives 5, 2.4 gives 2), are raised to at least
    // 1, and are capped at one cell per picture pixel, here 50 x 30. A count that is not a number
    // ends up as the picture's full width.
    const Case cases[] = {
        {5, 3, 5, 3}, {4.6f, 2.4f, 5, 2}, {0, -4, 1, 1}, {1e9f, 1e9f, 50, 30}, {NAN, 7, 50, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.u << " x " << c.v);
        Material m(MaterialKind::PixelCells);
        m.setFloat(Material::kPixelCountU, c.u);
        m.setFloat(Material::kPixelCountV, c.v);
        auto out = m.resolve(picture, picture->bounds());
        ASSERT_TRUE(out.texture);
        EXPECT_EQ(out.texture->width(), c.wantU);
        EXPECT_EQ(out.texture->height(), c.wantV);
        EXPECT_EQ(out.filter, eng::ScaleFilter::Nearest);
    }
    // A 5x3 cell picture: each cell is the average of its 10x10 block.
    eng::Texture cells;
    // Cell (2, 1) covers x 20 to 29 and y 10 to 19, so the sum below runs over 100 pixels. The
    // tolerance of 1 leaves room for rounding.
    eng::composePixelCells(*picture, picture->bounds(), 5, 3, cells);
    uint64_t r = 0;
    for (int y = 10; y < 20; ++y)
        for (int x = 20; x < 30; ++x) r += picture->getPixel32(x, y).r;
    EXPECT_NEAR(cells.getPixel32(2, 1).r, r / 100.0, 1.0);
}

TEST(PixelCells, RebuildsOnlyWhenSomethingChanged) {
    auto picture = rendertest::detailed(20, 20, false);
    auto m = Material::create(MaterialKind::PixelCells);
    m->setFloat(Material::kPixelCountU, 4);
    m->setFloat(Material::kPixelCountV, 4);
    auto first = m->resolve(picture, picture->bounds());
    // Kept as a plain number, because a later resolve may update the same texture object and take
    // its version along.
    const uint64_t v = first.texture->version();
    EXPECT_EQ(m->resolve(picture, picture->bounds()).texture->version(), v);
    m->setFloat(Material::kPixelCountU, 5);
    auto second = m->resolve(picture, picture->bounds());
    EXPECT_GT(second.texture->version(), v);
    EXPECT_EQ(second.texture->width(), 5);
    const uint64_t v2 = second.texture->version();
    // The pixel is written but not applied, so the next resolve must still return the version seen
    // before; only apply makes the change count.
    picture->setPixel32(0, 0, kRed);
    EXPECT_EQ(m->resolve(picture, picture->bounds()).texture->version(), v2) << "unapplied changes are not shown";
    picture->apply();
    EXPECT_GT(m->resolve(picture, picture->bounds()).texture->version(), v2);
}

TEST(AlphaMask, PictureAlphaTimesStretchedMaskAlpha) {
    auto picture = rendertest::solid(8, 4, {200, 100, 50, 200});
    auto mask = eng::Texture::create(2, 1);
    mask->setPixel32(0, 0, {0, 0, 0, 0});
    mask->setPixel32(1, 0, {255, 255, 255, 128});
    mask->apply();
    Material m(MaterialKind::AlphaMask);
    // The 2 x 1 mask is stretched over 8 x 4 pixels, so its first pixel covers columns 0 to 3 and
    // its second columns 4 to 7.
    m.setTexture(Material::kAlpha, mask);
    auto out = m.resolve(picture, picture->bounds());
    ASSERT_TRUE(out.texture);
    ASSERT_EQ(out.texture->width(), 8);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(out.texture->getPixel32(3, y).a, 0);
        // Alpha is 200 * 128 / 255, about 100.4, stored as 100, while the colour is untouched.
        // Columns 3 and 4 sit on either side of the step, so a mask smoothed while stretching
        // would fail here.
        EXPECT_EQ(out.texture->getPixel32(4, y), (Rgba8{200, 100, 50, 100}));
    }
}

TEST(AlphaMask, WithoutAMaskThePictureShowsAsItIs) {
    auto picture = rendertest::solid(4, 4, kRed);
    Material m(MaterialKind::AlphaMask);
    // The very same texture pointer comes back, so no copy is composed when there is nothing to
    // mask with.
    EXPECT_EQ(m.resolve(picture, picture->bounds()).texture, picture);
    EXPECT_EQ(m.getTexture(Material::kAlpha), nullptr);
    EXPECT_FLOAT_EQ(m.getFloat("_Missing", 3.f), 3.f);
}

TEST(AlphaMask, ScratchedBlockIsRecomposedAloneAndMatchesAFullBuild) {
    auto picture = rendertest::detailed(64, 48, true);
    // No pixel is written, and the test relies on a new texture starting with alpha 0: the
    // picture's own alpha at (10, 10) is 40, so the 0 expected there at the end comes from the
    // mask.
    auto mask = eng::Texture::create(64, 48);
    mask->apply();
    auto m = Material::create(MaterialKind::AlphaMask);
    m->setTexture(Material::kAlpha, mask);
    auto before = m->resolve(picture, picture->bounds());
    // Must be read before the stroke, since the cached texture is updated in place and its version
    // moves on.
    const uint64_t seen = before.texture->version();

    // One brush stroke: a 6x5 block uncovered, as the scratch mode writes it.
    std::vector<eng::Color> brush(6 * 5, eng::Color::white());
    mask->setPixels(20, 30, 6, 5, brush);
    mask->apply();
    auto after = m->resolve(picture, picture->bounds());
    EXPECT_EQ(after.texture, before.texture) << "the cached picture is updated in place";
    PixelRect changed = after.texture->changedSince(seen);
    // The 6 x 5 stroke may grow by one pixel on each side, to 8 x 7, but no further. The check for
    // an empty area is needed too, because an empty one would pass both limits.
    EXPECT_LE(changed.w, 8);
    EXPECT_LE(changed.h, 7);
    EXPECT_FALSE(changed.empty());

    // A new material has no cached result to patch, so it builds the whole picture, and the
    // patched one must equal it byte for byte.
    Material fresh(MaterialKind::AlphaMask);
    fresh.setTexture(Material::kAlpha, mask);
    auto full = fresh.resolve(picture, picture->bounds());
    ASSERT_EQ(0, std::memcmp(full.texture->data(), after.texture->data(), full.texture->byteSize()));
    EXPECT_EQ(after.texture->getPixel32(22, 32).a, picture->getPixel32(22, 32).a);
    EXPECT_EQ(after.texture->getPixel32(10, 10).a, 0);
}

TEST(AlphaMask, DrawnOverACoverShowsThePictureOnlyWhereUncovered) {
    auto picture = rendertest::solid(10, 10, kRed);
    auto mask = eng::Texture::create(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 5; x < 10; ++x) mask->setPixel32(x, y, {255, 255, 255, 255});
    mask->apply();
    auto m = Material::create(MaterialKind::AlphaMask);
    m->setTexture(Material::kAlpha, mask);
    auto renderer = eng::Renderer::createHeadless(40, 40);
    ASSERT_TRUE(renderer);
    auto sprite = eng::Sprite::whole(picture);
    renderer->beginFrame(eng::Color::black());
    renderer->fillRect({0, 0, 20, 20}, eng::Color::bytes(128, 128, 128));  // the cover
    renderer->drawSprite(*sprite, {0, 0, 20, 20}, eng::Color::white(), m.get());
    auto shot = renderer->capture();
    renderer->endFrame();
    // The 10-pixel picture is doubled, so the mask's step at column 5 lands at screen x = 10. Both
    // samples keep 5 or more pixels away from it, where smoothing in the scaling cannot reach.
    EXPECT_EQ(screenPixel(*shot, 4, 10), (Rgba8{128, 128, 128, 255}));
    EXPECT_EQ(screenPixel(*shot, 15, 10), kRed);
}
