// Inside the renderer: the cache records and pixel helpers shared by Renderer.cpp (targets, frames,
// uploads, direct drawing) and RendererBake.cpp (baked results). Not for callers.
#pragma once
#include <SDL.h>

#include <array>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Renderer.h"

namespace eng::renderdetail {

inline int roundPx(float v) { return static_cast<int>(std::lround(v)); }

// Screen rectangle from a float one, rounding the edges (not the size) so neighbours stay seamless.
inline SDL_Rect toScreen(const Rect& r) {
    int x0 = roundPx(r.x), y0 = roundPx(r.y), x1 = roundPx(r.x + r.w), y1 = roundPx(r.y + r.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

inline PixelRect toPixels(const Rect& r) {
    int x0 = roundPx(r.x), y0 = roundPx(r.y), x1 = roundPx(r.x + r.w), y1 = roundPx(r.y + r.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Texture region (y-up) to an SDL source rectangle (y-down) of a texture `height` pixels high.
inline SDL_Rect toSdlSource(const PixelRect& r, int height) { return {r.x, height - (r.y + r.h), r.w, r.h}; }

inline uint32_t packTint(Rgba8 c) {
    return (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | uint32_t{c.a};
}

constexpr Rgba8 kWhite{255, 255, 255, 255};

// A tint as four tables: one RGBA8 pixel to its ARGB8888 value with every channel multiplied by the
// tint's, rounded ((v * t + 127) / 255). The same arithmetic everywhere a tint is applied, so a result
// composed for one frame and one baked for many show the same pixels.
struct TintTable {
    uint32_t r[256], g[256], b[256], a[256];
    explicit TintTable(Rgba8 tint) {
        for (uint32_t v = 0; v < 256; ++v) {
            r[v] = ((v * tint.r + 127) / 255) << 16;
            g[v] = ((v * tint.g + 127) / 255) << 8;
            b[v] = (v * tint.b + 127) / 255;
            a[v] = ((v * tint.a + 127) / 255) << 24;
        }
    }
    uint32_t operator()(const uint8_t* rgba) const { return a[rgba[3]] | r[rgba[0]] | g[rgba[1]] | b[rgba[2]]; }
};

// RGBA rows (bottom row first) -> ARGB8888 rows (top row first), optionally multiplied by `tint`.
// Returns whether every written pixel is opaque.
bool convertRows(const uint8_t* src, size_t srcStride, int w, int h, uint8_t* dst, int dstPitch, Rgba8 tint);
// One RGBA row -> one ARGB8888 row through `tint`; returns the AND of the written alphas.
uint32_t convertRow(const uint8_t* src, int w, uint32_t* dst, const TintTable& tint);

// Blending, as SDL's software renderer blends an ARGB8888 texture onto an ARGB8888 target (the same
// rounding, so that a result blended here and one drawn by SDL show the same pixels): each channel
// (s * a >> 8) + (d * (255 - a) >> 8), alpha as if the source's were 255; a = 255 copies, a = 0 keeps.
void blendRow(uint32_t* dst, const uint32_t* src, int n);
void blendFill(uint32_t* dst, uint32_t value, int n);
// `n` pixels under a fill of `colour` (alpha below 255), as SDL's software renderer blends a fill.
void fillBlended(uint32_t* dst, Rgba8 colour, int n);

// What the pixels of a texture region are like, so that composing a scaled copy need not resample
// what is the same all over: nine-slice centres are one colour (or nothing at all, in a frame), and
// edges repeat one row or column along their length.
enum class RegionKind : uint8_t {
    General,
    Transparent,  // every alpha is 0
    Uniform,      // one RGBA value
    Rows,         // each row one value (the same along x)
    Columns,      // each column one value (every row the same)
    OneColour,    // every pixel that is not transparent has one RGB value; only the alpha differs
};

// Region kinds and resampled pixels of texture regions, kept for the textures that are drawn scaled,
// sliced or tinted while they change every frame. Only textures held by a shared_ptr are kept
// (a weak handle tells when they die). Main thread only.
class ComposeCache {
public:
    struct Region {
        RegionKind kind = RegionKind::General;
        uint8_t value[4] = {0, 0, 0, 0};  // the RGBA value of a Uniform region; the RGB of a OneColour one
    };
    // The kind of `region` (texture pixels, inside the texture) as the texture is now.
    Region classify(const Texture& texture, const PixelRect& region, uint64_t frame);
    // `region` resampled to `w` x `h` (RGBA8, bottom row first, w * 4 bytes a row), as the texture is
    // now; nullptr when it is not kept (texture not shared, result too big, or not kept yet and not
    // `make`), then resample yourself.
    const uint8_t* resampled(const Texture& texture, const PixelRect& region, int w, int h, ScaleFilter filter,
                             uint64_t frame, bool make);
    // The same for a OneColour region: its alpha alone (resampleAlpha), w bytes a row.
    const uint8_t* resampledAlpha(const Texture& texture, const PixelRect& region, int w, int h, ScaleFilter filter,
                                  uint64_t frame, bool make);
    // Drops entries of dead textures, stale versions and entries unused for `keepFrames`.
    void sweep(uint64_t frame, uint64_t keepFrames);
    void clear();
    size_t resampledBytes() const { return resampledBytes_; }

    // Whether every pixel of the texture is opaque, as it is now.
    bool opaque(const Texture& texture, uint64_t frame);

    static constexpr size_t kResampledBudgetBytes = size_t{4} << 20;

private:
    struct Key {
        uint64_t textureId = 0;
        int x = 0, y = 0, w = 0, h = 0;
        int dw = 0, dh = 0, filter = 0;  // 0 for region kinds
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct RegionEntry {
        Region region;
        uint64_t version = 0;
        uint64_t lastFrame = 0;
        std::weak_ptr<const Texture> owner;
    };
    struct ResampledEntry {
        std::vector<uint8_t> pixels;
        uint64_t version = 0;
        uint64_t lastFrame = 0;
        std::weak_ptr<const Texture> owner;
    };
    const uint8_t* keep(std::unordered_map<Key, ResampledEntry, KeyHash>& map, const Texture& texture,
                        const PixelRect& region, int w, int h, ScaleFilter filter, uint64_t frame, bool make,
                        size_t bytesPerPixel);
    void trim(const std::unordered_map<Key, ResampledEntry, KeyHash>& map, const Key& keep);
    std::unordered_map<Key, RegionEntry, KeyHash> regions_;
    std::unordered_map<uint64_t, RegionEntry> opacity_;  // by texture id; value[3] 1 when opaque
    std::unordered_map<Key, ResampledEntry, KeyHash> resampled_;
    std::unordered_map<Key, ResampledEntry, KeyHash> alpha_;  // of OneColour regions
    size_t resampledBytes_ = 0;  // both maps
};

// Kind of `region` of `texture` by looking at every pixel (stops at the first pixel that rules out
// all but General).
ComposeCache::Region classifyRegion(const Texture& texture, const PixelRect& region);

// Where compose() puts a result: into a buffer (a bake, the scratch texture), or blended straight
// onto the headless output.
struct ComposeSink {
    // Room for `n` pixels of result row `y` from column `x` (result pixels, top-left origin).
    virtual uint32_t* row(int x, int y, int n) = 0;
    // The pixels handed out by the last row() are written.
    virtual void put(int x, int y, int n) = 0;
    // `r` (result pixels) all `value`.
    virtual void fill(const SDL_Rect& r, uint32_t value) = 0;
    // `n` pixels of one colour: `rgb` (tinted already) at the alphas `alpha` (tinted by `tintAlpha`,
    // as a TintTable rounds); a transparent pixel is 0. Returns whether every pixel is opaque. The
    // default writes them as any row.
    virtual bool oneColour(int x, int y, int n, const uint8_t* alpha, uint32_t rgb, uint32_t tintAlpha);

protected:
    ~ComposeSink() = default;
};

// ARGB8888 rows into a buffer whose first pixel is result pixel (win.x, win.y).
struct BufferSink final : ComposeSink {
    uint8_t* out;
    int pitch;
    SDL_Rect win;
    BufferSink(uint8_t* o, int p, const SDL_Rect& w) : out(o), pitch(p), win(w) {}
    uint32_t* at(int x, int y) const {
        return reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y - win.y) * pitch + static_cast<size_t>(x - win.x) * 4);
    }
    uint32_t* row(int x, int y, int) override { return at(x, y); }
    void put(int, int, int) override {}
    void fill(const SDL_Rect& r, uint32_t value) override {
        for (int y = r.y; y < r.y + r.h; ++y) std::fill_n(at(r.x, y), r.w, value);
    }
};

// Blends results onto an ARGB8888 surface where result pixel (0, 0) lands on `origin`.
struct BlendSink final : ComposeSink {
    uint8_t* pixels;
    int pitch;
    SDL_Point origin;
    std::vector<uint32_t>& line;
    BlendSink(uint8_t* p, int pi, SDL_Point o, std::vector<uint32_t>& l) : pixels(p), pitch(pi), origin(o), line(l) {}
    uint32_t* target(int x, int y) const {
        return reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(origin.y + y) * pitch) + origin.x + x;
    }
    uint32_t* row(int, int, int n) override {
        if (line.size() < static_cast<size_t>(n)) line.resize(n);
        return line.data();
    }
    void put(int x, int y, int n) override { blendRow(target(x, y), line.data(), n); }
    // Blended at once, eight pixels at a time, without writing the row first.
    bool oneColour(int x, int y, int n, const uint8_t* alpha, uint32_t rgb, uint32_t tintAlpha) override;
    void fill(const SDL_Rect& r, uint32_t value) override {
        if ((value >> 24) == 0) return;
        for (int y = r.y; y < r.y + r.h; ++y) blendFill(target(r.x, y), value, r.w);
    }
};

}  // namespace eng::renderdetail

namespace eng {

// The GPU copy of one Texture, with the SDL state last set on it (SDL calls are skipped when the
// state already matches: in the software renderer a state change rebuilds the blit mapping).
struct Renderer::Upload {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    uint64_t version = 0;
    std::weak_ptr<const Texture> owner;
    bool owned = false;
    bool opaque = false;
    uint64_t lastFrame = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_INVALID;
    uint32_t mod = 0xFFFFFFFF;
    int scaleMode = -1;
    ~Upload() {
        if (tex) SDL_DestroyTexture(tex);
    }
};

// What a baked result shows: a region of a texture at a size, tint and slicing. The texture's version
// is not part of it: a result is refreshed in place when only a block of the texture changed.
struct Renderer::BakeKey {
    uint64_t textureId = 0;
    int sx = 0, sy = 0, sw = 0, sh = 0;
    int dw = 0, dh = 0;
    uint32_t tint = 0;
    int32_t border[4] = {0, 0, 0, 0};  // nine-slice border in 1/16 texture pixels; all 0 when not sliced
    int32_t borderScale = 0;           // 1/256
    int filter = 0;
    bool operator==(const BakeKey& o) const {
        return textureId == o.textureId && sx == o.sx && sy == o.sy && sw == o.sw &&
               sh == o.sh && dw == o.dw && dh == o.dh && tint == o.tint && border[0] == o.border[0] &&
               border[1] == o.border[1] && border[2] == o.border[2] && border[3] == o.border[3] &&
               borderScale == o.borderScale && filter == o.filter;
    }
};

inline size_t Renderer::BakeKeyHash::operator()(const BakeKey& k) const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(k.textureId);
    mix((uint64_t(uint32_t(k.sx)) << 32) | uint32_t(k.sy));
    mix((uint64_t(uint32_t(k.sw)) << 32) | uint32_t(k.sh));
    mix((uint64_t(uint32_t(k.dw)) << 32) | uint32_t(k.dh));
    mix(k.tint);
    for (int32_t b : k.border) mix(uint32_t(b));
    mix((uint64_t(uint32_t(k.borderScale)) << 8) | uint32_t(k.filter));
    return static_cast<size_t>(h);
}

struct Renderer::Gaps {
    SDL_Rect hole{0, 0, 0, 0};
    SDL_Rect solid{0, 0, 0, 0};
    uint32_t solidValue = 0;
};

// One piece of a draw's result being composed.
struct Renderer::Piece {
    PixelRect src;  // texture pixels, y-up
    SDL_Rect dst;   // result pixels, y-down
    SDL_Rect vis;   // the part of dst inside the window composed
    renderdetail::ComposeCache::Region region;
};

// A baked result: one texture, or, when composing leaves a transparent middle out (a frame), the
// up to four bands around it, so the middle takes no memory. Band rectangles are result pixels.
struct Renderer::Baked {
    struct Band {
        SDL_Texture* tex = nullptr;
        SDL_Rect rect{0, 0, 0, 0};
        bool opaque = false;
    };
    std::array<Band, 4> bands{};
    int count = 0;
    SDL_Rect solid{0, 0, 0, 0};  // a middle of one opaque colour, filled instead of held (w 0: none)
    uint32_t solidValue = 0;     // ARGB
    uint64_t version = 0;  // of the texture it was built from
    size_t bytes = 0;
    uint64_t lastFrame = 0;
    std::weak_ptr<const Texture> owner;
    bool opaque() const { return count == 1 && bands[0].opaque; }
    Baked() = default;
    Baked(Baked&& o) noexcept { *this = std::move(o); }
    Baked& operator=(Baked&& o) noexcept {
        std::swap(bands, o.bands);
        std::swap(count, o.count);
        solid = o.solid;
        solidValue = o.solidValue;
        version = o.version;
        bytes = o.bytes;
        lastFrame = o.lastFrame;
        owner = std::move(o.owner);
        return *this;
    }
    ~Baked() {
        for (Band& b : bands)
            if (b.tex) SDL_DestroyTexture(b.tex);
    }
};

// A draw seen recently but not baked yet: how many frames in a row it appeared.
struct Renderer::Candidate {
    uint64_t lastFrame = 0;
    uint64_t version = 0;
    int frames = 0;
    int drawsThisFrame = 0;
};

// The texture that results composed for one frame are written into and drawn from (see
// drawComposed). Reused draw after draw: locking it again makes SDL finish the draws that use it.
struct Renderer::Scratch {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_INVALID;
    ~Scratch() {
        if (tex) SDL_DestroyTexture(tex);
    }
};

// What compose() wrote: whether every pixel is opaque, and the transparent piece it left out (to be
// left out of the drawing as well; result pixels, w 0 when none).
struct Renderer::Composed {
    bool opaque = false;
    SDL_Rect hole{0, 0, 0, 0};
};

// One draw call after rounding: everything needed by both the baked and the direct path.
struct Renderer::Draw {
    const Texture* texture = nullptr;
    PixelRect src;  // texture pixels, y-up
    SDL_Rect dst;   // screen pixels, y-down
    Rgba8 tint;
    ScaleFilter filter = ScaleFilter::Bilinear;
    bool sliced = false;
    SpriteBorder border;
    float borderScale = 1.f;
    Rect spriteRect;  // the float source rectangle, for slicing
    bool label = false;  // a text label: composed, never baked or uploaded in the software renderer
};

}  // namespace eng
