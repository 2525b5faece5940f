/*
 * Draws small scenes with the renderer, reads the picture back and compares chosen pixels with
 * values worked out by hand. Most tests use a fixture whose helper runs begin, draw, capture and
 * end for one frame; the statistics read afterwards describe that latest frame and tell which
 * route a draw took: composed afresh, or served from a baked result. Repeating an unchanged frame
 * is what moves a draw from the first route to the second, so many loops run four or more frames
 * and expect the same pixels throughout. Screen coordinates run downwards from the top left, while
 * texture coordinates run upwards from the bottom left.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/Png.h"
#include "engine/render/ScreenCapture.h"
#include "tests/engine/render/RenderTestSupport.h"

using eng::Color;
using eng::Rect;
using eng::Rgba8;
using rendertest::near;
using rendertest::screenPixel;

namespace {

const Rgba8 kBlack{0, 0, 0, 255};

// Gives each test its own 64x48 renderer, so caches, bakes and the count of unchanged frames start
// empty. Coordinates in the tests rely on that size, for example the fills of {0, 0, 64, 48} that
// cover the whole output.
class HeadlessRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        renderer = eng::Renderer::createHeadless(64, 48, &error);
        // A fatal failure in SetUp stops the test body from running, so the bodies use the
        // renderer without checking it for null.
        ASSERT_TRUE(renderer) << error;
    }
    // Runs one frame of `draw` over `clear` and returns what it drew.
    template <typename F>
    std::shared_ptr<eng::Texture> frame(F&& draw, Color clear = Color::black()) {
        renderer->beginFrame(clear);
        draw(*renderer);
        // The capture has to be taken while the frame is still open. The statistics, in contrast,
        // are read by the tests after endFrame and stay readable until another frame runs.
        auto shot = renderer->capture();
        renderer->endFrame();
        return shot;
    }
    std::unique_ptr<eng::Renderer> renderer;
};

}  // namespace

// A zero width alone is enough to be refused, with an empty result and a message. The second call
// leaves out the error argument, which is optional.
TEST(Renderer, HeadlessNeedsAPositiveSize) {
    std::string error;
    EXPECT_FALSE(eng::Renderer::createHeadless(0, 10, &error));
    EXPECT_FALSE(error.empty());
    auto r = eng::Renderer::createHeadless(8, 6);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outputSize(), (eng::PixelSize{8, 6}));
    EXPECT_EQ(r->target(), eng::Renderer::Target::Headless);
    EXPECT_TRUE(r->isSoftware());
}

TEST_F(HeadlessRenderer, TintedSpriteLandsWhereAskedTheSameWhetherModulatedOrBaked) {
    auto sprite = eng::Sprite::whole(rendertest::solid(8, 8, {255, 255, 255, 255}));
    const Color tint(1, 0.5f, 0, 1);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto shot = frame([&](eng::Renderer& r) { r.drawSprite(*sprite, {10, 5, 16, 12}, tint); });
        // White times the tint gives 255, 0.5 * 255 = 127.5 rounded to 128, and 0. The rectangle
        // {10, 5, 16, 12} fills columns 10 to 25 and rows 5 to 16, so these two points are its
        // opposite corners and the four black ones below lie just outside it.
        EXPECT_TRUE(near(screenPixel(*shot, 10, 5), {255, 128, 0, 255}));
        EXPECT_TRUE(near(screenPixel(*shot, 25, 16), {255, 128, 0, 255}));
        EXPECT_EQ(screenPixel(*shot, 9, 5), kBlack);
        EXPECT_EQ(screenPixel(*shot, 26, 16), kBlack);
        EXPECT_EQ(screenPixel(*shot, 10, 4), kBlack);
        EXPECT_EQ(screenPixel(*shot, 10, 17), kBlack);
        const auto& stats = renderer->stats();
        // A draw repeated unchanged for three frames is baked from then on; until then it is composed
        // for the frame. Neither leaves the tint to SDL.
        EXPECT_EQ(stats.bakedDraws, i >= 2 ? 1 : 0);
        EXPECT_EQ(stats.composedDraws, i >= 2 ? 0 : 1);
        EXPECT_EQ(stats.modulatedDraws, 0);
    }
}

// The alpha differs in each frame, so no draw repeats long enough to earn a bake. Baking here
// would cost work for results that are used once.
TEST_F(HeadlessRenderer, DrawsThatChangeEveryFrameAreNotBaked) {
    auto sprite = eng::Sprite::whole(rendertest::solid(8, 8, {255, 255, 255, 255}));
    for (int i = 0; i < 6; ++i) {
        float a = 0.3f + 0.1f * i;  // a fade
        auto shot = frame([&](eng::Renderer& r) { r.drawSprite(*sprite, {0, 0, 20, 20}, Color(1, 1, 1, a)); });
        EXPECT_EQ(renderer->stats().bakes, 0);
        // White at alpha a over black leaves a * 255 in each colour channel, rounded to nearest:
        // in the second frame a is 0.4, which gives 102. The captured alpha stays 255 because the
        // background is opaque.
        int want = static_cast<int>(a * 255 + 0.5f);
        EXPECT_TRUE(near(screenPixel(*shot, 5, 5), Rgba8{uint8_t(want), uint8_t(want), uint8_t(want), 255}));
    }
}

TEST_F(HeadlessRenderer, BlendingOfTransparentPicturesAndFills) {
    auto white = rendertest::solid(4, 4, {255, 255, 255, 255});
    auto halfRed = rendertest::solid(4, 4, {255, 0, 0, 128});
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto shot = frame([&](eng::Renderer& r) {
            // An opaque blue base makes the blend visible. The three draws after it occupy
            // separate columns (0 to 9, 20 to 23, 40 to 49), so each result depends on one blend
            // over blue only.
            r.fillRect({0, 0, 64, 48}, Color(0, 0, 1, 1));
            r.drawTexture(*white, {0, 0, 10, 10}, Color(1, 1, 1, 0.5f));
            r.drawTexture(*halfRed, Rect{20, 0, 4, 4});
            r.fillRect({40, 0, 10, 10}, Color(0, 1, 0, 0.5f));
        });
        // Half white over blue: red and green are 0.5 * 255, about 128, and blue stays 255. For
        // the next pixel the alpha comes from the texture, 128 / 255, so red becomes 128 and blue
        // drops to 255 - 128 = 127. The translucent green fill works out the same way in its own
        // channel.
        EXPECT_TRUE(near(screenPixel(*shot, 5, 5), {128, 128, 255, 255}));
        EXPECT_TRUE(near(screenPixel(*shot, 21, 1), {128, 0, 127, 255}));
        EXPECT_TRUE(near(screenPixel(*shot, 45, 5), {0, 128, 127, 255}));
    }
}

TEST_F(HeadlessRenderer, TexturesShowTheRightWayUp) {
    const Rgba8 bl{255, 0, 0, 255}, br{0, 255, 0, 255}, tl{0, 0, 255, 255}, tr{255, 255, 0, 255};
    // The colours are passed bottom row first, matching the y-up texture. At 8x8 on 8x8 nothing is
    // scaled, so the corners can be compared exactly.
    auto q = rendertest::quadrants(8, 8, bl, br, tl, tr);
    auto shot = frame([&](eng::Renderer& r) { r.drawTexture(*q, Rect{0, 0, 8, 8}); });
    EXPECT_EQ(screenPixel(*shot, 0, 0), tl);
    EXPECT_EQ(screenPixel(*shot, 7, 0), tr);
    EXPECT_EQ(screenPixel(*shot, 0, 7), bl);
    EXPECT_EQ(screenPixel(*shot, 7, 7), br);
    // A sprite over the top-right quadrant only.
    eng::Sprite part(q, Rect{4, 4, 4, 4});
    // The 4x4 quadrant is stretched over 8x8, so even the bottom left screen pixel must show the
    // top right colour. Reading the sprite's rectangle as y-down would bring in another quadrant.
    shot = frame([&](eng::Renderer& r) { r.drawSprite(part, {0, 0, 8, 8}); });
    EXPECT_EQ(screenPixel(*shot, 0, 7), tr);
}

TEST_F(HeadlessRenderer, NineSlicedPanelKeepsItsCorners) {
    // 3x3 picture: red frame, white centre, border 1 pixel on every side.
    auto t = rendertest::solid(3, 3, {255, 0, 0, 255});
    // Only the middle pixel turns white; the frame around it stays red. The apply that follows is
    // needed for the edit to reach the renderer.
    t->setPixel32(1, 1, {255, 255, 255, 255});
    t->apply();
    eng::Sprite panel(t, Rect{0, 0, 3, 3}, {0.5f, 0.5f}, eng::SpriteBorder{1, 1, 1, 1});
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The last argument scales the 1 pixel border to 2. The panel spans columns 10 to 39 and
        // rows 10 to 29, which leaves the white centre columns 12 to 37 and rows 12 to 27. The
        // points below test both sides of that boundary at two opposite corners.
        auto shot = frame([&](eng::Renderer& r) { r.drawSprite(panel, {10, 10, 30, 20}, Color::white(), nullptr, false, 2.f); });
        EXPECT_EQ(screenPixel(*shot, 10, 10), (Rgba8{255, 0, 0, 255}));
        EXPECT_EQ(screenPixel(*shot, 11, 11), (Rgba8{255, 0, 0, 255}));  // border scaled to 2 pixels
        EXPECT_EQ(screenPixel(*shot, 12, 12), (Rgba8{255, 255, 255, 255}));
        EXPECT_EQ(screenPixel(*shot, 25, 10), (Rgba8{255, 0, 0, 255}));  // top edge
        EXPECT_EQ(screenPixel(*shot, 25, 20), (Rgba8{255, 255, 255, 255}));
        EXPECT_EQ(screenPixel(*shot, 37, 27), (Rgba8{255, 255, 255, 255}));
        EXPECT_EQ(screenPixel(*shot, 38, 28), (Rgba8{255, 0, 0, 255}));
        EXPECT_EQ(screenPixel(*shot, 40, 20), kBlack);
    }
}

TEST_F(HeadlessRenderer, PreserveAspectCentresThePicture) {
    auto wide = eng::Sprite::whole(rendertest::solid(20, 10, {255, 255, 255, 255}));
    auto shot = frame([&](eng::Renderer& r) { r.drawSprite(*wide, {0, 0, 40, 40}, Color::white(), nullptr, true); });
    // A 2:1 picture in a 40x40 box becomes 40x20, with (40 - 20) / 2 = 10 empty rows above and
    // below. It therefore fills rows 10 to 29, and rows 9 and 30 keep the clear colour.
    EXPECT_EQ(screenPixel(*shot, 20, 9), kBlack);
    EXPECT_EQ(screenPixel(*shot, 20, 10), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(screenPixel(*shot, 20, 29), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(screenPixel(*shot, 20, 30), kBlack);
}

TEST_F(HeadlessRenderer, ClipLimitsDrawing) {
    auto shot = frame([&](eng::Renderer& r) {
        // The clip keeps rows 10 to 19 of a fill that asks for the whole output. Setting it to
        // nullopt lifts it, which the red square at row 40 proves, since that lies outside the old
        // clip.
        r.setClip(Rect{0, 10, 64, 10});
        r.fillRect({0, 0, 64, 48}, Color(0, 1, 0, 1));
        r.setClip(std::nullopt);
        r.fillRect({0, 40, 4, 4}, Color(1, 0, 0, 1));
    });
    EXPECT_EQ(screenPixel(*shot, 30, 9), kBlack);
    EXPECT_EQ(screenPixel(*shot, 30, 10), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(screenPixel(*shot, 30, 19), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(screenPixel(*shot, 30, 20), kBlack);
    EXPECT_EQ(screenPixel(*shot, 1, 41), (Rgba8{255, 0, 0, 255}));
}

TEST_F(HeadlessRenderer, TheClearIsSkippedOnlyWhenTheFirstDrawCoversEverythingOpaquely) {
    auto transparent = rendertest::solid(64, 48, {0, 0, 0, 0});
    // Leaves the whole target red, so that a clear wrongly skipped in the next frame would show up
    // as red instead of blue.
    frame([&](eng::Renderer& r) { r.fillRect({0, 0, 64, 48}, Color(1, 0, 0, 1)); });
    // The texture covers everything but is fully transparent, so coverage alone must not suppress
    // the clear. The frame after it has no draw at all and still has to be cleared.
    auto shot = frame([&](eng::Renderer& r) { r.drawTexture(*transparent, Rect{0, 0, 64, 48}); }, Color(0, 0, 1, 1));
    EXPECT_EQ(screenPixel(*shot, 30, 30), (Rgba8{0, 0, 255, 255}));
    shot = frame([](eng::Renderer&) {}, Color(0, 1, 0, 1));
    EXPECT_EQ(screenPixel(*shot, 0, 0), (Rgba8{0, 255, 0, 255}));
}

TEST_F(HeadlessRenderer, ChangedTexturesAreUploadedAgainOnlyAfterApply) {
    auto t = rendertest::solid(16, 16, {255, 0, 0, 255});
    auto drawIt = [&](eng::Renderer& r) { r.drawTexture(*t, Rect{0, 0, 16, 16}); };
    auto shot = frame(drawIt);
    EXPECT_EQ(screenPixel(*shot, 3, 12), (Rgba8{255, 0, 0, 255}));
    t->setPixel32(3, 3, {0, 0, 255, 255});  // y-up (3, 3) is screen (3, 12)
    shot = frame(drawIt);
    EXPECT_EQ(screenPixel(*shot, 3, 12), (Rgba8{255, 0, 0, 255})) << "not applied yet";
    t->apply();
    // The earlier frame showed the old pixels although the edit was already in the texture's
    // memory; apply is what makes the renderer notice. The single upload belongs to this frame
    // alone, and the neighbour at (4, 12) must stay red.
    shot = frame(drawIt);
    EXPECT_EQ(renderer->stats().uploads, 1);
    EXPECT_EQ(screenPixel(*shot, 3, 12), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(screenPixel(*shot, 4, 12), (Rgba8{255, 0, 0, 255}));
    // A new size must not leave the renderer using its old 16x16 copy. The 4x4 picture is now
    // stretched over the same rectangle, so its far corner at (15, 15) has to be green.
    t->resize(4, 4);
    t->fill(Color(0, 1, 0, 1));
    t->apply();
    shot = frame(drawIt);
    EXPECT_EQ(screenPixel(*shot, 15, 15), (Rgba8{0, 255, 0, 255}));
}

TEST_F(HeadlessRenderer, ABakedPictureFollowsSmallAndLargeChangesOfItsTexture) {
    auto picture = rendertest::detailed(24, 20, true);
    auto sprite = eng::Sprite::whole(picture);
    // 24x20 stretched to 50x41 is no whole-number scale, so a changed source pixel affects
    // destination pixels whose edges do not line up with it. An in-place update has to get those
    // edges right.
    const Rect dst{3, 2, 50, 41};
    const Color tint(1, 0.8f, 0.6f, 1);
    auto drawIt = [&](eng::Renderer& r) { r.drawSprite(*sprite, dst, tint); };
    for (int i = 0; i < 4; ++i) frame(drawIt);
    ASSERT_EQ(renderer->stats().bakedDraws, 1);

    // What a renderer that never saw the old pixels draws, for comparison.
    auto freshShot = [&] {
        auto other = eng::Renderer::createHeadless(64, 48);
        std::shared_ptr<eng::Texture> shot;
        // Four frames take the fresh renderer past the point where the draw is baked, so its last
        // capture is a full bake made from the current pixels.
        for (int i = 0; i < 4; ++i) {
            other->beginFrame(Color::black());
            drawIt(*other);
            shot = other->capture();
            other->endFrame();
        }
        return shot;
    };
    auto expectSame = [](const eng::Texture& a, const eng::Texture& b) {
        // The comparison is byte for byte, without tolerance. It reads a.byteSize() bytes from
        // both pictures, which holds because both renderers are 64x48.
        ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.byteSize()));
    };

    // A brush stroke: the baked result is updated in place.
    std::vector<Color> brush(3 * 3, Color(0, 0, 1, 1));
    picture->setPixels(10, 8, 3, 3, brush);
    picture->apply();
    auto shot = frame(drawIt);
    // One refresh and one baked draw in the same frame mean the existing bake was patched and used
    // at once, without falling back to composing.
    EXPECT_EQ(renderer->stats().refreshes, 1);
    EXPECT_EQ(renderer->stats().bakedDraws, 1);
    expectSame(*shot, *freshShot());

    // A change all over: never shown stale, drawn directly until stable again.
    picture->fill(Color(0, 1, 0, 0.5f));
    picture->apply();
    shot = frame(drawIt);
    EXPECT_EQ(renderer->stats().refreshes, 0);
    EXPECT_EQ(renderer->stats().composedDraws, 1);
    // Green is tinted by 0.8 and blended at alpha 0.5 over black: 0.8 * 0.5 * 255 = 102.
    EXPECT_TRUE(near(screenPixel(*shot, 20, 20), {0, 102, 0, 255}));
    // The frame above already drew the new pixels once; three more make the draw stable enough to
    // be baked again.
    for (int i = 0; i < 3; ++i) shot = frame(drawIt);
    EXPECT_EQ(renderer->stats().bakedDraws, 1);
    expectSame(*shot, *freshShot());
}

TEST_F(HeadlessRenderer, CachesLetGoOfTexturesThatDied) {
    auto t = rendertest::solid(8, 8, {9, 9, 9, 255});
    auto sprite = eng::Sprite::whole(t);
    for (int i = 0; i < 4; ++i)
        frame([&](eng::Renderer& r) {
            r.drawSprite(*sprite, {0, 0, 8, 8});
            r.drawSprite(*sprite, {0, 10, 16, 16}, Color(1, 0, 0, 1));
        });
    // Both draws share one uploaded texture, and just one baked entry results. The first draw has
    // neither tint nor scaling; the second has both.
    EXPECT_EQ(renderer->stats().gpuTextures, 1);
    EXPECT_EQ(renderer->stats().bakedEntries, 1);
    // The sprite keeps its texture alive, so both owners must let go before the texture dies.
    sprite.reset();
    t.reset();
    // Entries need not vanish at once; they are dropped as frames go by, even empty ones, and must
    // be gone after 31.
    for (int i = 0; i < 31; ++i) frame([](eng::Renderer&) {});
    EXPECT_EQ(renderer->stats().gpuTextures, 0);
    EXPECT_EQ(renderer->stats().bakedEntries, 0);
    EXPECT_EQ(renderer->stats().bakedBytes, 0u);
}

TEST_F(HeadlessRenderer, CaptureToAPngFile) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("lexipic-capture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "screen.png").string();
    renderer->beginFrame(Color(0, 0, 1, 1));
    renderer->fillRect({0, 0, 10, 10}, Color(1, 1, 0, 1));
    std::string error;
    ASSERT_TRUE(eng::captureToPngFile(*renderer, path, &error)) << error;
    renderer->endFrame();
    auto back = eng::loadPngFile(path, &error);
    // Removed before the assertion below, which would leave the function on failure and skip the
    // cleanup. The decoded picture is already in memory.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width(), 64);
    EXPECT_EQ(screenPixel(*back, 2, 2), (Rgba8{255, 255, 0, 255}));
    EXPECT_EQ(screenPixel(*back, 20, 20), (Rgba8{0, 0, 255, 255}));
}

TEST(Renderer, WindowTargetFallsBackToSoftwareAndCapturesBeforePresenting) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video driver: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 40, 30, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window) << SDL_GetError();
    {
        eng::log::setQuiet(true);
        std::string error;
        auto r = eng::Renderer::createForWindow(window, &error);
        // Restored before the assertion, so a failed creation cannot leave logging silenced for
        // later tests.
        eng::log::setQuiet(false);
        ASSERT_TRUE(r) << error;
        EXPECT_EQ(r->target(), eng::Renderer::Target::Window);
        EXPECT_EQ(r->outputSize(), (eng::PixelSize{40, 30}));
        auto t = rendertest::solid(4, 4, {255, 255, 255, 255});
        for (int i = 0; i < 4; ++i) {
            r->beginFrame(Color::black());
            r->drawTexture(*t, Rect{5, 5, 10, 10}, Color(0, 1, 0, 1));
            // SDL treats the back buffer as invalid once it has been presented, so the pixels must
            // be read before endFrame.
            auto shot = r->capture();
            r->endFrame();
            ASSERT_TRUE(shot);
            EXPECT_EQ(screenPixel(*shot, 7, 7), (Rgba8{0, 255, 0, 255}));
            EXPECT_EQ(screenPixel(*shot, 20, 7), kBlack);
        }
    }
    // The inner block has ended by now, so the renderer is destroyed before the window it draws to
    // and before the video subsystem shuts down.
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_FALSE(eng::Renderer::createForWindow(nullptr));
}

TEST(RendererBudget, AFullBakeBudgetComposesTheRestInsteadOfTradingBakesEveryFrame) {
    // Nine large draws held still, more than the bake budget holds together.
    auto renderer = eng::Renderer::createHeadless(1080, 1920);
    ASSERT_TRUE(renderer);
    std::vector<std::shared_ptr<eng::Sprite>> sprites;
    // Nine separate sprites, each drawn at 1000x900, or 900,000 pixels, make 8.1 million pixels of
    // results to hold.
    for (int i = 0; i < 9; ++i) sprites.push_back(eng::Sprite::whole(rendertest::detailed(40, 36, true, i)));
    auto frame = [&] {
        renderer->beginFrame(Color::black());
        for (int i = 0; i < 9; ++i) renderer->drawSprite(*sprites[i], {float(i * 10), float(i * 20), 1000, 900});
        renderer->endFrame();
    };
    // Lets the set of baked draws settle, so the counts checked afterwards describe the steady
    // state.
    for (int i = 0; i < 20; ++i) frame();
    for (int i = 0; i < 10; ++i) {
        frame();
        const auto& s = renderer->stats();
        EXPECT_EQ(s.bakes, 0) << "what is baked stays baked";
        // Draws that find no room are composed instead, and the sum of nine shows that none is
        // lost. At least one must be baked, so refusing all bakes would fail too.
        EXPECT_EQ(s.bakedDraws + s.composedDraws, 9);
        EXPECT_GT(s.bakedDraws, 0);
        EXPECT_LE(s.bakedBytes, eng::Renderer::kBakeBudgetBytes);
    }
}

TEST_F(HeadlessRenderer, APictureOfOneColourHeldStillIsBakedAsAFillOfTheSamePixels) {
    // A dim: one translucent colour stretched, held still. Its bake holds no pixels, only the colour.
    auto dim = eng::Sprite::whole(rendertest::solid(4, 4, {20, 30, 60, 150}));
    auto background = eng::Sprite::whole(rendertest::detailed(64, 48, true));
    auto drawIt = [&](eng::Renderer& r) {
        r.drawSprite(*background, {0, 0, 64, 48});
        r.drawSprite(*dim, {3, 2, 50, 40}, Color(1, 0.9f, 0.8f, 0.9f));
    };
    // The first frame is always composed, because a bake needs the draw to repeat. It serves as
    // the reference for the baked picture.
    auto composed = frame(drawIt);
    std::shared_ptr<eng::Texture> baked;
    for (int i = 0; i < 3; ++i) baked = frame(drawIt);
    EXPECT_EQ(renderer->stats().bakedDraws, 1);
    EXPECT_EQ(renderer->stats().bakedBytes, 0u);
    ASSERT_EQ(composed->byteSize(), baked->byteSize());
    EXPECT_EQ(std::memcmp(composed->data(), baked->data(), baked->byteSize()), 0);
}
