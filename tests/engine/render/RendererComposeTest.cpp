// Draws that change every frame (fades, size tweens) are composed for the frame instead of being left
// to SDL's scaled, modulated blits. These tests pin down that composing changes nothing that is
// drawn: a fading draw shows, at each alpha, exactly what the same draw held still at that alpha
// shows (its baked result), and composed and baked results are exactly the scaled, sliced, tinted
// picture, whichever shortcut (one colour, repeated rows or columns, transparent middle) composing took.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/RendererParts.h"
#include "tests/engine/render/RenderTestSupport.h"

using eng::Color;
using eng::Rect;
using eng::Rgba8;

namespace {

constexpr int kW = 96, kH = 72;
const Color kBackground = Color::rgba(0x336699FF);

std::unique_ptr<eng::Renderer> headless(bool baking = true) {
    auto r = eng::Renderer::createHeadless(kW, kH);
    if (r) r->setBaking(baking);
    return r;
}

std::shared_ptr<eng::Texture> shot(eng::Renderer& r, const std::function<void(eng::Renderer&)>& draw) {
    r.beginFrame(kBackground);
    draw(r);
    auto t = r.capture();
    r.endFrame();
    return t;
}

// Largest difference of any channel between two captures of one size.
int maxDifference(const eng::Texture& a, const eng::Texture& b) {
    int worst = 0;
    for (size_t i = 0; i < a.byteSize(); ++i) worst = std::max(worst, std::abs(int(a.data()[i]) - int(b.data()[i])));
    return worst;
}

// A frame: transparent middle, a soft ring whose edges repeat along their length.
std::shared_ptr<eng::Texture> ring(int size, int border) {
    auto t = eng::Texture::create(size, size, "ring");
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int d = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
            const bool corner = (x < border || x >= size - border) && (y < border || y >= size - border);
            if (d >= border) continue;
            const uint8_t a = uint8_t(corner ? 255 - (x * 7 + y * 13) % 200 : 255 - d * 200 / border);
            t->setPixel32(x, y, {uint8_t(40 + d * 9), 90, uint8_t(200 - d * 5), a});
        }
    t->apply();
    return t;
}

// A panel: one-colour middle, edges shaded across their thickness, detailed corners.
std::shared_ptr<eng::Texture> panel(int size, int border) {
    auto t = eng::Texture::create(size, size, "panel");
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool inX = x >= border && x < size - border, inY = y >= border && y < size - border;
            Rgba8 c{250, 245, 235, 255};
            if (inX && !inY) c = {uint8_t(120 + y), uint8_t(80 + y * 2), 60, uint8_t(150 + y)};
            if (inY && !inX) c = {uint8_t(200 - x), uint8_t(60 + x * 3), 90, uint8_t(255 - x * 3)};
            if (!inX && !inY) c = {uint8_t(x * 5), uint8_t(y * 5), uint8_t((x * y) & 255), uint8_t(100 + (x + y) * 2)};
            t->setPixel32(x, y, c);
        }
    t->apply();
    return t;
}

// Stripes along one axis only: each row (or column) one colour.
std::shared_ptr<eng::Texture> stripes(int w, int h, bool rows) {
    auto t = eng::Texture::create(w, h, "stripes");
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = rows ? y : x;
            t->setPixel32(x, y, {uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5), uint8_t(i % 3 ? 255 : 90 + i)});
        }
    t->apply();
    return t;
}

// A soft glow of one colour: the alpha alone changes across it, and where it is transparent the
// pixels are black, as picture tools write them.
std::shared_ptr<eng::Texture> glow(int w, int h) {
    auto t = eng::Texture::create(w, h, "glow");
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = 255 - (std::abs(2 * x - w) * 200 / w + std::abs(2 * y - h) * 160 / h) - (x * 7 + y * 3) % 23;
            if (a > 0) t->setPixel32(x, y, {255, 236, 180, uint8_t(a)});
        }
    t->apply();
    return t;
}

// The draw's result the long way: every piece resampled whole into an RGBA picture, then tinted -
// what baking always computed - as a texture to draw 1:1.
std::shared_ptr<eng::Texture> expected(const eng::Sprite& sprite, int dw, int dh, Rgba8 tint, eng::ScaleFilter filter) {
    using namespace eng::renderdetail;
    const eng::Texture& tex = *sprite.texture();
    auto out = eng::Texture::create(dw, dh, "expected");
    uint8_t* buf = out->mutableData();
    const size_t stride = size_t(tex.width()) * 4, dstStride = size_t(dw) * 4;
    auto put = [&](const eng::PixelRect& s, const SDL_Rect& q) {
        if (s.empty() || q.w <= 0 || q.h <= 0 || q.x < 0 || q.y < 0 || q.x + q.w > dw || q.y + q.h > dh) return;
        eng::resampleRgba(tex.data() + s.y * stride + size_t(s.x) * 4, s.w, s.h, stride,
                          buf + size_t(dh - (q.y + q.h)) * dstStride + size_t(q.x) * 4, q.w, q.h, dstStride, filter);
    };
    if (sprite.hasBorder()) {
        std::array<eng::SliceQuad, 9> quads;
        int n = eng::nineSlice(sprite.rect(), sprite.border(), Rect{0, 0, float(dw), float(dh)}, 1.f, quads);
        for (int i = 0; i < n; ++i) put(toPixels(quads[i].src).intersected(tex.bounds()), toScreen(quads[i].dst));
    } else {
        put(toPixels(sprite.rect()).intersected(tex.bounds()), SDL_Rect{0, 0, dw, dh});
    }
    for (size_t i = 0; i < out->byteSize(); i += 4) {
        const uint8_t t[4] = {tint.r, tint.g, tint.b, tint.a};
        for (int c = 0; c < 4; ++c) buf[i + c] = uint8_t((buf[i + c] * t[c] + 127) / 255);
    }
    out->apply();
    return out;
}

struct Case {
    std::string name;
    std::function<std::shared_ptr<eng::Sprite>()> sprite;
    Rect dst;
    eng::ScaleFilter filter = eng::ScaleFilter::Bilinear;
};

std::vector<Case> cases() {
    auto whole = [](std::function<std::shared_ptr<eng::Texture>()> make) {
        return [make] { return eng::Sprite::whole(make()); };
    };
    auto sliced = [](std::function<std::shared_ptr<eng::Texture>()> make, float border) {
        return [make, border] {
            auto t = make();
            return eng::Sprite::create(t, {0, 0, float(t->width()), float(t->height())}, {0.5f, 0.5f},
                                       {border, border, border, border});
        };
    };
    return {
        {"OneToOneDetailed", whole([] { return rendertest::detailed(24, 20, true); }), {5, 4, 24, 20}},
        {"GrownDetailed", whole([] { return rendertest::detailed(24, 20, true); }), {3, 2, 50, 41}},
        {"ShrunkDetailed", whole([] { return rendertest::detailed(90, 70, true, 3); }), {10, 6, 60, 47}},
        {"ShrunkThreeTimes", whole([] { return rendertest::detailed(150, 120, true, 5); }), {4, 4, 50, 40}},
        {"NearestDetailed", whole([] { return rendertest::detailed(24, 20, true); }), {3, 2, 50, 41},
         eng::ScaleFilter::Nearest},
        {"RowStripesShrunk", whole([] { return stripes(20, 90, true); }), {2, 3, 70, 25}},
        {"ColumnStripesShrunk", whole([] { return stripes(90, 20, false); }), {2, 3, 25, 60}},
        // Shrunk more than twice along the repeated axis: boxes are averaged across repeated pixels.
        {"RowStripesNarrowed", whole([] { return stripes(91, 30, true); }), {2, 3, 25, 41}},
        {"ColumnStripesLowered", whole([] { return stripes(30, 91, false); }), {2, 3, 41, 25}},
        {"ColumnStripesOverTheEdge", whole([] { return stripes(90, 20, false); }), {-10, 3, 60, 50}},
        {"RowStripesOverTheEdge", whole([] { return stripes(20, 90, true); }), {3, 40, 50, 60}},
        {"RingFrame", sliced([] { return ring(32, 10); }, 10), {4, 3, 80, 62}},
        {"RingFrameSmallerThanItsBorders", sliced([] { return ring(32, 10); }, 10), {4, 3, 15, 13}},
        {"Panel", sliced([] { return panel(40, 12); }, 12), {6, 5, 70, 50}},
        {"PanelOverTheEdge", sliced([] { return panel(40, 12); }, 12), {-20, 40, 80, 50}},
    };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Composing : public ::testing::TestWithParam<Case> {};

// Frame by frame, the alpha rises while everything else holds: each frame is composed, and at each
// alpha it shows exactly what a renderer that had that draw held still (and so baked) shows.
TEST_P(Composing, AFadeShowsAtEachAlphaWhatTheDrawHeldAtThatAlphaShows) {
    const Case& c = GetParam();
    auto sprite = c.sprite();
    auto fading = headless();
    ASSERT_TRUE(fading);
    for (float a : {0.1f, 0.25f, 0.4f, 0.5f, 0.65f, 0.8f, 0.9f, 1.f}) {
        SCOPED_TRACE(a);
        const Color tint(1, 0.8f, 0.6f, a);
        auto drawIt = [&](eng::Renderer& r) {
            if (c.filter == eng::ScaleFilter::Nearest) {
                r.drawTexture(*sprite->texture(), c.dst, tint, c.filter);
            } else {
                r.drawSprite(*sprite, c.dst, tint);
            }
        };
        auto faded = shot(*fading, drawIt);
        EXPECT_EQ(fading->stats().composedDraws, 1);
        EXPECT_EQ(fading->stats().modulatedDraws, 0);
        auto held = headless();
        std::shared_ptr<eng::Texture> still;
        for (int i = 0; i < 3; ++i) still = shot(*held, drawIt);
        ASSERT_EQ(held->stats().bakedDraws, 1);
        EXPECT_EQ(maxDifference(*faded, *still), 0);
    }
}

// Composed (first frames) and baked (from the third), the draw is the scaled, sliced, tinted picture
// computed the long way and drawn 1:1.
TEST_P(Composing, ComposedAndBakedResultsAreTheWholeResampleTinted) {
    const Case& c = GetParam();
    auto sprite = c.sprite();
    const Rgba8 tint{230, 200, 150, 210};
    auto want = expected(*sprite, int(c.dst.w), int(c.dst.h), tint, c.filter);
    auto reference = headless();
    auto wanted = shot(*reference, [&](eng::Renderer& r) { r.drawTexture(*want, c.dst); });
    auto renderer = headless();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto got = shot(*renderer, [&](eng::Renderer& r) {
            if (c.filter == eng::ScaleFilter::Nearest) {
                r.drawTexture(*sprite->texture(), c.dst, tint.toColor(), c.filter);
            } else {
                r.drawSprite(*sprite, c.dst, tint.toColor());
            }
        });
        EXPECT_EQ(renderer->stats().bakedDraws + renderer->stats().composedDraws, 1);
        EXPECT_EQ(maxDifference(*got, *wanted), 0);
    }
    EXPECT_EQ(renderer->stats().bakedDraws, 1);
}

INSTANTIATE_TEST_SUITE_P(Draws, Composing, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// A picture of one colour (a glow, rays) is composed from its alpha alone and never baked; frame
// after frame, at every alpha, it is exactly the scaled, tinted picture computed the long way.
TEST(ComposingOneColour, IsTheWholeResampleTintedFromItsAlphaAndNeverBaked) {
    const Case kinds[] = {
        {"Grown", [] { return eng::Sprite::whole(glow(24, 20)); }, {3, 2, 50, 41}},
        {"Shrunk", [] { return eng::Sprite::whole(glow(90, 70)); }, {10, 6, 60, 47}},
        {"ShrunkThreeTimes", [] { return eng::Sprite::whole(glow(150, 120)); }, {4, 4, 50, 40}},
        {"Nearest", [] { return eng::Sprite::whole(glow(24, 20)); }, {3, 2, 50, 41}, eng::ScaleFilter::Nearest},
        {"OverTheEdge", [] { return eng::Sprite::whole(glow(40, 40)); }, {-30, -20, 90, 80}},
    };
    for (const Case& c : kinds) {
        SCOPED_TRACE(c.name);
        auto sprite = c.sprite();
        auto renderer = headless();
        for (int i = 0; i < 5; ++i) {  // held still: a draw of another kind is baked from the third frame
            const Rgba8 tint{230, 200, 150, 180};
            auto want = expected(*sprite, int(c.dst.w), int(c.dst.h), tint, c.filter);
            auto reference = headless();
            auto wanted = shot(*reference, [&](eng::Renderer& r) { r.drawTexture(*want, c.dst); });
            auto got = shot(*renderer, [&](eng::Renderer& r) {
                r.drawTexture(*sprite->texture(), c.dst, tint.toColor(), c.filter);
            });
            EXPECT_EQ(renderer->stats().composedDraws, 1);
            EXPECT_EQ(renderer->stats().bakes, 0);
            EXPECT_EQ(maxDifference(*got, *wanted), 0);
        }
        // What it kept is its alpha at that size: a quarter of the result's bytes.
        EXPECT_LE(renderer->stats().resampledBytes, size_t(c.dst.w * c.dst.h));
    }
}

// Where sampling cannot differ (1:1, or one colour stretched), a fade is what SDL's own modulated
// blit shows, up to the 2/255 by which SDL's modulating and plain blenders round apart.
TEST(ComposingAgainstSdl, FadesMatchSdlsModulatedBlitWhereSamplingCannotDiffer) {
    auto detailed = eng::Sprite::whole(rendertest::detailed(24, 20, true));
    auto solid = eng::Sprite::whole(rendertest::solid(16, 16, {200, 120, 40, 180}));
    auto panelTexture = rendertest::solid(32, 32, {240, 240, 250, 255});
    auto slicedSolid = eng::Sprite::create(panelTexture, {0, 0, 32, 32}, {0.5f, 0.5f}, {8, 8, 8, 8});
    struct Row {
        const char* name;
        std::shared_ptr<eng::Sprite> sprite;
        Rect dst;
    } rows[] = {{"1:1 detailed", detailed, {5, 4, 24, 20}},
                {"stretched solid", solid, {3, 2, 50, 41}},
                {"sliced solid", slicedSolid, {3, 2, 55, 40}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto ours = headless(), sdl = headless(false);
        for (float a : {0.2f, 0.35f, 0.5f, 0.75f, 0.9f}) {
            SCOPED_TRACE(a);
            auto drawIt = [&](eng::Renderer& r) { r.drawSprite(*row.sprite, row.dst, Color(1, 0.8f, 0.6f, a)); };
            auto got = shot(*ours, drawIt);
            auto want = shot(*sdl, drawIt);
            EXPECT_EQ(sdl->stats().modulatedDraws, 1);
            EXPECT_LE(maxDifference(*got, *want), 2);
        }
    }
}

// A size tween: a new size every frame, each composed, none baked; the pieces kept for composing go
// once the draws stop, and with them the texture they came from.
TEST(ComposingCaches, ATweenIsComposedEveryFrameAndWhatItKeptIsLetGo) {
    auto renderer = headless();
    auto texture = rendertest::detailed(40, 30, true);
    auto sprite = eng::Sprite::whole(texture);
    for (int i = 0; i < 20; ++i) {
        shot(*renderer, [&](eng::Renderer& r) { r.drawSprite(*sprite, Rect{2, 2, 30.f + i * 2, 20.f + i}, Color(1, 1, 1, 0.5f)); });
        EXPECT_EQ(renderer->stats().composedDraws, 1);
        EXPECT_EQ(renderer->stats().bakes, 0);
    }
    EXPECT_GT(renderer->stats().resampledBytes, 0u);
    EXPECT_LE(renderer->stats().resampledBytes, eng::renderdetail::ComposeCache::kResampledBudgetBytes);
    sprite.reset();
    texture.reset();
    for (int i = 0; i < 31; ++i) shot(*renderer, [](eng::Renderer&) {});
    EXPECT_EQ(renderer->stats().resampledBytes, 0u);
}

// A texture not held by a shared_ptr can die unseen, so nothing is kept for it: every frame it is
// resampled afresh (only its visible part), and still shows the same pixels.
TEST(ComposingCaches, TexturesNotSharedAreComposedAfreshEveryFrame) {
    auto shared = rendertest::detailed(24, 20, true, 7);
    eng::Texture local(24, 20, "local");
    std::memcpy(local.mutableData(), shared->data(), shared->byteSize());
    local.apply();
    const Rgba8 tint{240, 210, 180, 200};
    const Rect dst{-12, 10, 60, 44};
    auto want = expected(*eng::Sprite::whole(shared), 60, 44, tint, eng::ScaleFilter::Bilinear);
    auto reference = headless();
    auto wanted = shot(*reference, [&](eng::Renderer& r) { r.drawTexture(*want, dst); });
    auto renderer = headless();
    for (int i = 0; i < 4; ++i) {
        auto got = shot(*renderer, [&](eng::Renderer& r) { r.drawTexture(local, dst, tint.toColor()); });
        EXPECT_EQ(renderer->stats().composedDraws, 1);
        EXPECT_EQ(renderer->stats().resampledBytes, 0u);
        EXPECT_EQ(maxDifference(*got, *wanted), 0);
    }
}

// A frame's transparent middle is neither composed nor drawn, composed or baked: what lies under it
// stays as it was (even where the scratch texture holds an earlier draw's pixels).
TEST(ComposingHoles, TheMiddleOfAFrameLeavesWhatIsUnderItAlone) {
    auto renderer = headless();
    auto background = eng::Sprite::whole(rendertest::detailed(kW, kH, false, 9));
    auto cover = eng::Sprite::whole(rendertest::solid(8, 8, {255, 255, 255, 255}));
    auto frame = eng::Sprite::create(ring(32, 8), {0, 0, 32, 32}, {0.5f, 0.5f}, {8, 8, 8, 8});
    auto under = shot(*renderer, [&](eng::Renderer& r) { r.drawSprite(*background, {0, 0, kW, kH}); });
    for (int i = 0; i < 6; ++i) {
        auto got = shot(*renderer, [&](eng::Renderer& r) {
            r.drawSprite(*cover, {0, 0, kW, kH}, Color(1, 0.1f * i, 0, 1));  // composed, opaque, then covered
            r.drawSprite(*background, {0, 0, kW, kH});
            r.drawSprite(*frame, {10, 8, 70.f + i % 3, 50}, Color(1, 1, 1, i < 4 ? 0.5f + 0.1f * i : 0.8f));
        });
        for (int y = 20; y < 45; ++y)
            for (int x = 20; x < 65; ++x)
                ASSERT_EQ(rendertest::screenPixel(*got, x, y), rendertest::screenPixel(*under, x, y)) << x << "," << y;
    }
}

}  // namespace

// Results composed onto the headless output are blended there by the renderer itself; it must round
// exactly as SDL's software renderer does when it blends a texture, or composed and baked draws would
// differ. Every source alpha and value over a spread of destination values and alphas.
TEST(ComposingAgainstSdl, BlendingRoundsAsSdlsSoftwareRendererDoes) {
    const int w = 256 * 2, h = 256;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(target);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    SDL_Texture* tex = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    std::vector<uint32_t> src(size_t(w) * h), under(size_t(w) * h), ours;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = uint32_t(x & 255), v = uint32_t(y), u = uint32_t((x * 7 + y * 13) & 255);
            src[size_t(y) * w + x] = a << 24 | v << 16 | (255 - v) << 8 | (v ^ 0x5A);
            under[size_t(y) * w + x] = (x < 256 ? 255u : u) << 24 | u << 16 | (u ^ 0xA5) << 8 | (255 - u);
        }
    SDL_UpdateTexture(tex, nullptr, src.data(), w * 4);
    std::memcpy(target->pixels, under.data(), under.size() * 4);  // pitch is w * 4 for this size
    SDL_RenderCopy(sdl, tex, nullptr, nullptr);
    SDL_RenderFlush(sdl);
    ours = under;
    for (int y = 0; y < h; ++y) eng::renderdetail::blendRow(&ours[size_t(y) * w], &src[size_t(y) * w], w);
    int differing = 0;
    for (size_t i = 0; i < ours.size(); ++i) differing += ours[i] != static_cast<const uint32_t*>(target->pixels)[i];
    EXPECT_EQ(differing, 0);
    // A fill of one value blends the same way.
    ours = under;
    std::vector<uint32_t> each = under;
    for (uint32_t value : {0x80FF2040u, 0x01FFFFFFu, 0xFE102030u, 0xFF123456u, 0x00ABCDEFu}) {
        eng::renderdetail::blendFill(ours.data(), value, w);
        std::vector<uint32_t> row(size_t(w), value);
        eng::renderdetail::blendRow(each.data(), row.data(), w);
        EXPECT_EQ(std::memcmp(ours.data(), each.data(), size_t(w) * 4), 0) << std::hex << value;
    }
    // A blended fill, as SDL fills with the draw colour: every alpha, over the same destinations.
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    for (int a = 1; a < 255; a += 3) {
        SCOPED_TRACE(a);
        const Rgba8 colour{uint8_t(a * 7), uint8_t(255 - a), uint8_t(a ^ 0x3C), uint8_t(a)};
        std::memcpy(target->pixels, under.data(), under.size() * 4);
        SDL_SetRenderDrawColor(sdl, colour.r, colour.g, colour.b, colour.a);
        SDL_RenderFillRect(sdl, nullptr);
        SDL_RenderFlush(sdl);
        ours = under;
        eng::renderdetail::fillBlended(ours.data(), colour, int(ours.size()));
        differing = 0;
        for (size_t i = 0; i < ours.size(); ++i) differing += ours[i] != static_cast<const uint32_t*>(target->pixels)[i];
        ASSERT_EQ(differing, 0);
    }
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

TEST(ComposingAgainstSdl, AFillOfOneValueBlendsAsARowOfThatValueAtEveryAlphaAndLength) {
    // Lengths and starting points around the eight- and four-pixel steps, so every tail is met.
    std::vector<uint32_t> under(64);
    for (size_t i = 0; i < under.size(); ++i) {
        const uint32_t u = uint32_t(i * 37 + 11) & 255;
        under[i] = (i % 5 == 0 ? 255u : u) << 24 | (255 - u) << 16 | (u ^ 0x3C) << 8 | u;
    }
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t rgb : {0x000000u, 0xFFFFFFu, 0x1D2A7Fu}) {
            const uint32_t value = a << 24 | rgb;
            for (int start : {0, 1, 3})
                for (int n = 0; n <= 41; ++n) {
                    std::vector<uint32_t> fill = under, row = under, same(size_t(n), value);
                    eng::renderdetail::blendFill(fill.data() + start, value, n);
                    eng::renderdetail::blendRow(row.data() + start, same.data(), n);
                    ASSERT_EQ(fill, row) << std::hex << value << std::dec << " from " << start << ", " << n << " pixels";
                }
        }
}
