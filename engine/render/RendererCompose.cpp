// Results composed for one frame, and what keeps composing cheap (see Renderer.h): region kinds, so
// that one-colour and repeated pieces are filled instead of resampled, and resampled pieces kept by
// size, so that a fade or a colour change costs one pass of table look-ups.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/RendererParts.h"

namespace eng {

using namespace renderdetail;

namespace {
constexpr size_t kComposeBufferKeepBytes = size_t{16} << 20;
}

namespace renderdetail {

uint32_t convertRow(const uint8_t* src, int w, uint32_t* dst, const TintTable& tint) {
    uint32_t alphaAnd = 0xFF000000u;
    for (int x = 0; x < w; ++x, src += 4) {
        const uint32_t v = tint(src);
        alphaAnd &= v;
        dst[x] = v;
    }
    return alphaAnd >> 24;
}

ComposeCache::Region classifyRegion(const Texture& texture, const PixelRect& r) {
    ComposeCache::Region out;
    if (r.empty()) return out;
    const size_t stride = static_cast<size_t>(texture.width()) * 4;
    const uint8_t* base = texture.data() + r.y * stride + static_cast<size_t>(r.x) * 4;
    bool transparent = true, rows = true, columns = true;
    for (int y = 0; y < r.h; ++y) {
        const uint8_t* line = base + y * stride;
        for (int x = 0; x < r.w; ++x) {
            const uint8_t* p = line + x * 4;
            transparent = transparent && p[3] == 0;
            rows = rows && std::memcmp(p, line, 4) == 0;
            columns = columns && std::memcmp(p, base + x * 4, 4) == 0;
        }
        if (!transparent && !rows && !columns) return out;
    }
    if (transparent) {
        out.kind = RegionKind::Transparent;
    } else if (rows && columns) {
        out.kind = RegionKind::Uniform;
        std::memcpy(out.value, base, 4);
    } else {
        out.kind = rows ? RegionKind::Rows : RegionKind::Columns;
    }
    return out;
}

size_t ComposeCache::KeyHash::operator()(const Key& k) const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(k.textureId);
    mix((uint64_t(uint32_t(k.x)) << 32) | uint32_t(k.y));
    mix((uint64_t(uint32_t(k.w)) << 32) | uint32_t(k.h));
    mix((uint64_t(uint32_t(k.dw)) << 32) | uint32_t(k.dh));
    mix(uint32_t(k.filter));
    return static_cast<size_t>(h);
}

ComposeCache::Region ComposeCache::classify(const Texture& texture, const PixelRect& region, uint64_t frame) {
    std::weak_ptr<const Texture> owner = texture.weak_from_this();
    // Not shared: nothing can be kept for it, and looking at every pixel each frame costs more than a
    // plain resample saves.
    if (owner.expired()) return {};
    RegionEntry& e = regions_[Key{texture.id(), region.x, region.y, region.w, region.h}];
    if (e.version != texture.version()) {
        e.region = classifyRegion(texture, region);
        e.version = texture.version();
        e.owner = std::move(owner);
    }
    e.lastFrame = frame;
    return e.region;
}

const uint8_t* ComposeCache::resampled(const Texture& texture, const PixelRect& region, int w, int h,
                                       ScaleFilter filter, uint64_t frame, bool make) {
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    if (bytes > kResampledBudgetBytes / 4) return nullptr;
    std::weak_ptr<const Texture> owner = texture.weak_from_this();
    if (owner.expired()) return nullptr;
    const Key key{texture.id(), region.x, region.y, region.w, region.h, w, h, static_cast<int>(filter)};
    if (!make) {
        auto kept = resampled_.find(key);
        if (kept == resampled_.end() || kept->second.version != texture.version()) return nullptr;
        kept->second.lastFrame = frame;
        return kept->second.pixels.data();
    }
    auto [it, fresh] = resampled_.try_emplace(key);
    ResampledEntry& e = it->second;
    if (fresh) {
        e.pixels.resize(bytes);
        e.owner = std::move(owner);
        resampledBytes_ += bytes;
    }
    if (fresh || e.version != texture.version()) {
        const size_t stride = static_cast<size_t>(texture.width()) * 4;
        resampleRgba(texture.data() + region.y * stride + static_cast<size_t>(region.x) * 4, region.w, region.h,
                     stride, e.pixels.data(), w, h, static_cast<size_t>(w) * 4, filter);
        e.version = texture.version();
    }
    e.lastFrame = frame;
    // Within budget, least recently used first (never the one just asked for).
    while (resampledBytes_ > kResampledBudgetBytes && resampled_.size() > 1) {
        auto oldest = resampled_.end();
        for (auto o = resampled_.begin(); o != resampled_.end(); ++o)
            if (o != it && (oldest == resampled_.end() || o->second.lastFrame < oldest->second.lastFrame)) oldest = o;
        resampledBytes_ -= oldest->second.pixels.size();
        resampled_.erase(oldest);
    }
    return e.pixels.data();
}

void ComposeCache::sweep(uint64_t frame, uint64_t keepFrames) {
    for (auto it = regions_.begin(); it != regions_.end();)
        it = it->second.owner.expired() || it->second.lastFrame + keepFrames < frame ? regions_.erase(it)
                                                                                    : std::next(it);
    // Resampled pieces serve draws that change from frame to frame; a draw that holds still is baked,
    // so they need not live long.
    const uint64_t keepResampled = std::min<uint64_t>(keepFrames, 120);
    for (auto it = resampled_.begin(); it != resampled_.end();) {
        const bool dead = it->second.owner.expired() || it->second.lastFrame + keepResampled < frame;
        if (dead) resampledBytes_ -= it->second.pixels.size();
        it = dead ? resampled_.erase(it) : std::next(it);
    }
}

void ComposeCache::clear() {
    regions_.clear();
    resampled_.clear();
    resampledBytes_ = 0;
}

}  // namespace renderdetail

Renderer::Composed Renderer::compose(const Draw& d, const SDL_Rect& win, uint8_t* out, int pitch, bool keepPieces) {
    const int dw = d.dst.w, dh = d.dst.h;
    struct Piece {
        PixelRect src;  // texture pixels, y-up
        SDL_Rect dst;   // result pixels, y-down
        SDL_Rect vis;   // the part of dst inside `win`
        ComposeCache::Region region;
    };
    std::array<Piece, 9> pieces;
    int n = 0;
    auto add = [&](const PixelRect& s, const SDL_Rect& q) {
        Piece p{s, q, {}, {}};
        if (SDL_IntersectRect(&q, &win, &p.vis)) pieces[n++] = p;
    };
    if (d.sliced) {
        std::array<SliceQuad, 9> quads;
        const int m = nineSlice(d.spriteRect, d.border, Rect{0, 0, float(dw), float(dh)}, d.borderScale, quads);
        const SDL_Rect inside{0, 0, dw, dh};
        for (int i = 0; i < m; ++i) {
            const PixelRect s = toPixels(quads[i].src).intersected(d.texture->bounds());
            const SDL_Rect q = toScreen(quads[i].dst);
            SDL_Rect r;
            // A piece that does not lie wholly inside the result is left out (rounding at tiny sizes).
            if (s.empty() || !SDL_IntersectRect(&q, &inside, &r) || r.w != q.w || r.h != q.h) continue;
            add(s, q);
        }
    } else {
        add(d.src, SDL_Rect{0, 0, dw, dh});
    }

    auto at = [&](int x, int y) {
        return reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y - win.y) * pitch +
                                           static_cast<size_t>(x - win.x) * 4);
    };
    auto fill = [&](const SDL_Rect& r, uint32_t value) {
        for (int y = r.y; y < r.y + r.h; ++y) std::fill_n(at(r.x, y), r.w, value);
    };

    // The pieces tile the result, so they cover the window unless some were left out.
    int64_t covered = 0;
    for (int i = 0; i < n; ++i) covered += int64_t{pieces[i].vis.w} * pieces[i].vis.h;
    const bool full = covered == int64_t{win.w} * win.h;
    if (!full) fill(win, 0);

    for (int i = 0; i < n; ++i) pieces[i].region = composer_->classify(*d.texture, pieces[i].src, frame_);
    int hole = -1;
    if (d.sliced) {
        // Only a hole worth the extra blits: the middle of a frame, not a sliver.
        int64_t best = int64_t{win.w} * win.h / 16;
        for (int i = 0; i < n; ++i) {
            const int64_t area = int64_t{pieces[i].vis.w} * pieces[i].vis.h;
            if (pieces[i].region.kind == RegionKind::Transparent && area > best) {
                best = area;
                hole = i;
            }
        }
    }

    const TintTable tint(d.tint);
    const Texture& texture = *d.texture;
    const size_t stride = static_cast<size_t>(texture.width()) * 4;
    uint32_t alphaAnd = full ? 0xFF : 0;
    std::vector<uint8_t>& temp = composeBuffer_;
    for (int i = 0; i < n; ++i) {
        if (i == hole) continue;
        const Piece& p = pieces[i];
        const SDL_Rect& q = p.dst;
        const SDL_Rect& v = p.vis;
        const uint8_t* src = texture.data() + p.src.y * stride + static_cast<size_t>(p.src.x) * 4;
        // A repeated row or column is resampled once, as a one pixel wide (high) picture: interpolating
        // or box-averaging equal pixels gives back that pixel, to the same rounding.
        switch (p.region.kind) {
            case RegionKind::Transparent:
                fill(v, 0);
                alphaAnd = 0;
                break;
            case RegionKind::Uniform: {
                const uint32_t value = tint(p.region.value);
                fill(v, value);
                alphaAnd &= value >> 24;
                break;
            }
            case RegionKind::Rows: {
                temp.resize(static_cast<size_t>(q.h) * 4);
                resampleRgba(src, 1, p.src.h, stride, temp.data(), 1, q.h, 4, d.filter);
                for (int y = v.y; y < v.y + v.h; ++y) {
                    // Result rows run top down, resampled ones bottom up.
                    const uint32_t value = tint(&temp[static_cast<size_t>(q.h - 1 - (y - q.y)) * 4]);
                    alphaAnd &= value >> 24;
                    std::fill_n(at(v.x, y), v.w, value);
                }
                break;
            }
            case RegionKind::Columns: {
                temp.resize(static_cast<size_t>(q.w) * 4);
                resampleRgba(src, p.src.w, 1, stride, temp.data(), q.w, 1, static_cast<size_t>(q.w) * 4, d.filter);
                uint32_t* first = at(v.x, v.y);
                alphaAnd &= convertRow(&temp[static_cast<size_t>(v.x - q.x) * 4], v.w, first, tint);
                for (int y = v.y + 1; y < v.y + v.h; ++y) std::memcpy(at(v.x, y), first, static_cast<size_t>(v.w) * 4);
                break;
            }
            case RegionKind::General: {
                // The piece's pixels, bottom row first: (lx, ly) of the piece is at
                // base + (ly - oy) * bstride + (lx - ox) * 4.
                const uint8_t* base = src;
                size_t bstride = stride;
                int ox = 0, oy = 0;
                if (p.src.w != q.w || p.src.h != q.h) {
                    if (const uint8_t* kept = composer_->resampled(texture, p.src, q.w, q.h, d.filter, frame_, keepPieces)) {
                        base = kept;
                        bstride = static_cast<size_t>(q.w) * 4;
                    } else {
                        // Not kept: resample just the part written.
                        ox = v.x - q.x;
                        oy = q.h - (v.y - q.y) - v.h;
                        bstride = static_cast<size_t>(v.w) * 4;
                        temp.resize(bstride * v.h);
                        if (!resampleRgbaWindow(src, p.src.w, p.src.h, stride, q.w, q.h, PixelRect{ox, oy, v.w, v.h},
                                                temp.data(), bstride, d.filter)) {
                            ox = oy = 0;
                            bstride = static_cast<size_t>(q.w) * 4;
                            temp.resize(bstride * q.h);
                            resampleRgba(src, p.src.w, p.src.h, stride, temp.data(), q.w, q.h, bstride, d.filter);
                        }
                        base = temp.data();
                    }
                }
                for (int y = v.y; y < v.y + v.h; ++y) {
                    const int ly = q.h - 1 - (y - q.y);
                    const uint8_t* row = base + static_cast<size_t>(ly - oy) * bstride + static_cast<size_t>(v.x - q.x - ox) * 4;
                    alphaAnd &= convertRow(row, v.w, at(v.x, y), tint);
                }
                break;
            }
        }
    }
    // A one-off giant resample (a texture that cannot be kept, shrunk a lot) should not stay resident.
    if (temp.capacity() > kComposeBufferKeepBytes) temp = {};
    Composed info;
    info.opaque = alphaAnd == 0xFF && hole < 0;
    if (hole >= 0) info.hole = pieces[hole].vis;
    return info;
}

void Renderer::blitAround(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst, const SDL_Rect& hole) {
    if (hole.w <= 0 || hole.h <= 0) {
        SDL_RenderCopy(renderer_, tex, &src, &dst);
        return;
    }
    // Bands above and below the hole, then the parts left and right of it.
    const SDL_Rect parts[4] = {{0, 0, src.w, hole.y},
                               {0, hole.y + hole.h, src.w, src.h - hole.y - hole.h},
                               {0, hole.y, hole.x, hole.h},
                               {hole.x + hole.w, hole.y, src.w - hole.x - hole.w, hole.h}};
    for (const SDL_Rect& r : parts) {
        if (r.w <= 0 || r.h <= 0) continue;
        SDL_Rect s{src.x + r.x, src.y + r.y, r.w, r.h};
        SDL_Rect o{dst.x + r.x, dst.y + r.y, r.w, r.h};
        SDL_RenderCopy(renderer_, tex, &s, &o);
    }
}

bool Renderer::drawComposed(const Draw& d) {
    PixelSize out = outputSize();
    SDL_Rect view{0, 0, out.width, out.height};
    if (clip_) {
        SDL_Rect c = toScreen(*clip_);
        if (!SDL_IntersectRect(&view, &c, &view)) return true;
    }
    SDL_Rect vis;
    if (!SDL_IntersectRect(&d.dst, &view, &vis)) return true;
    Scratch& s = *scratch_;
    if (!s.tex || s.w < vis.w || s.h < vis.h) {
        // Grows to the largest visible part asked for; never beyond the output.
        const int w = std::max(s.w, vis.w), h = std::max(s.h, vis.h);
        if (s.tex) SDL_DestroyTexture(s.tex);
        s.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        s.w = s.tex ? w : 0;
        s.h = s.tex ? h : 0;
        s.blend = SDL_BLENDMODE_INVALID;
        if (!s.tex) return false;
    }
    const SDL_Rect area{0, 0, vis.w, vis.h};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(s.tex, &area, &pixels, &pitch) != 0) return false;
    const SDL_Rect win{vis.x - d.dst.x, vis.y - d.dst.y, vis.w, vis.h};
    Composed c = compose(d, win, static_cast<uint8_t*>(pixels), pitch, true);
    SDL_UnlockTexture(s.tex);
    const SDL_BlendMode blend = c.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (s.blend != blend) {
        SDL_SetTextureBlendMode(s.tex, blend);
        s.blend = blend;
    }
    const bool covers = !clip_ && vis.x <= 0 && vis.y <= 0 && vis.x + vis.w >= out.width && vis.y + vis.h >= out.height;
    flushClear(c.opaque && covers);
    SDL_Rect hole = c.hole;
    hole.x -= win.x;
    hole.y -= win.y;
    blitAround(s.tex, area, vis, hole);
    ++stats_.composedDraws;
    return true;
}

}  // namespace eng
