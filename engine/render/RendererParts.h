// Inside the renderer: the cache records and pixel helpers shared by Renderer.cpp (targets, frames,
// uploads, direct drawing) and RendererBake.cpp (baked results). Not for callers.
#pragma once
#include <SDL.h>

#include <cmath>
#include <memory>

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

// RGBA rows (bottom row first) -> ARGB8888 rows (top row first), optionally multiplied by `tint`.
// Returns whether every written pixel is opaque.
bool convertRows(const uint8_t* src, size_t srcStride, int w, int h, uint8_t* dst, int dstPitch, Rgba8 tint);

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

struct Renderer::Baked {
    SDL_Texture* tex = nullptr;
    uint64_t version = 0;  // of the texture it was built from
    size_t bytes = 0;
    bool opaque = false;
    uint64_t lastFrame = 0;
    std::weak_ptr<const Texture> owner;
    Baked() = default;
    Baked(Baked&& o) noexcept { *this = std::move(o); }
    Baked& operator=(Baked&& o) noexcept {
        std::swap(tex, o.tex);
        version = o.version;
        bytes = o.bytes;
        opaque = o.opaque;
        lastFrame = o.lastFrame;
        owner = std::move(o.owner);
        return *this;
    }
    ~Baked() {
        if (tex) SDL_DestroyTexture(tex);
    }
};

// A draw seen recently but not baked yet: how many frames in a row it appeared.
struct Renderer::Candidate {
    uint64_t lastFrame = 0;
    uint64_t version = 0;
    int frames = 0;
    int drawsThisFrame = 0;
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
};

}  // namespace eng
