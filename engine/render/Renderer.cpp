#include "engine/render/Renderer.h"

#include <SDL.h>

#include <array>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"

namespace eng {

namespace {

int roundPx(float v) { return static_cast<int>(std::lround(v)); }

// Screen rectangle from a float one, rounding the edges (not the size) so neighbours stay seamless.
SDL_Rect toScreen(const Rect& r) {
    int x0 = roundPx(r.x), y0 = roundPx(r.y), x1 = roundPx(r.x + r.w), y1 = roundPx(r.y + r.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect toPixels(const Rect& r) {
    int x0 = roundPx(r.x), y0 = roundPx(r.y), x1 = roundPx(r.x + r.w), y1 = roundPx(r.y + r.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Texture region (y-up) to an SDL source rectangle (y-down) of a texture `height` pixels high.
SDL_Rect toSdlSource(const PixelRect& r, int height) { return {r.x, height - (r.y + r.h), r.w, r.h}; }

uint32_t packTint(Rgba8 c) {
    return (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | uint32_t{c.a};
}

constexpr Rgba8 kWhite{255, 255, 255, 255};

// RGBA rows (bottom row first) → ARGB8888 rows (top row first), optionally multiplied by `tint`.
// Returns whether every written pixel is opaque.
bool convertRows(const uint8_t* src, size_t srcStride, int w, int h, uint8_t* dst, int dstPitch, Rgba8 tint) {
    uint32_t alphaAnd = 0xFF;
    const bool plain = tint == kWhite;
    for (int row = 0; row < h; ++row) {
        const uint8_t* s = src + static_cast<size_t>(h - 1 - row) * srcStride;
        auto* d = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(row) * dstPitch);
        if (plain) {
            for (int x = 0; x < w; ++x, s += 4) {
                alphaAnd &= s[3];
                d[x] = (uint32_t{s[3]} << 24) | (uint32_t{s[0]} << 16) | (uint32_t{s[1]} << 8) | s[2];
            }
        } else {
            for (int x = 0; x < w; ++x, s += 4) {
                uint32_t r = (s[0] * tint.r + 127) / 255, g = (s[1] * tint.g + 127) / 255;
                uint32_t b = (s[2] * tint.b + 127) / 255, a = (s[3] * tint.a + 127) / 255;
                alphaAnd &= a;
                d[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
    }
    return alphaAnd == 0xFF;
}

}  // namespace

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

size_t Renderer::BakeKeyHash::operator()(const BakeKey& k) const {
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

Renderer::Renderer()
    : baked_(std::make_unique<std::unordered_map<BakeKey, Baked, BakeKeyHash>>()),
      candidates_(std::make_unique<std::unordered_map<BakeKey, Candidate, BakeKeyHash>>()) {}

Renderer::~Renderer() {
    uploads_.clear();
    baked_->clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

std::unique_ptr<Renderer> Renderer::createHeadless(int width, int height, std::string* error) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        if (error) *error = "headless output of " + std::to_string(width) + "x" + std::to_string(height) + " is refused";
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    r->target_ = Target::Headless;
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r->surface_) {
        if (error) *error = std::string("cannot create the offscreen surface: ") + SDL_GetError();
        return nullptr;
    }
    r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->init(error)) return nullptr;
    return r;
}

std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window, std::string* error) {
    if (!window) {
        if (error) *error = "no window to render into";
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    r->target_ = Target::Window;
    r->window_ = window;
    r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r->renderer_) {
        log::info(std::string("no accelerated renderer (") + SDL_GetError() + "), using the software renderer");
        r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r->init(error)) return nullptr;
    return r;
}

bool Renderer::init(std::string* error) {
    if (!renderer_) {
        if (error) *error = std::string("cannot create a renderer: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || (info.name && std::strcmp(info.name, "software") == 0);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return true;
}

PixelSize Renderer::outputSize() const {
    PixelSize s;
    if (surface_) return {surface_->w, surface_->h};
    SDL_GetRendererOutputSize(renderer_, &s.width, &s.height);
    return s;
}

void Renderer::beginFrame(Color clear) {
    stats_ = {};
    bakedPixelsThisFrame_ = 0;
    clearColor_ = clear;
    clearPending_ = true;
    setClip(std::nullopt);
}

void Renderer::flushClear(bool coveredOpaque) {
    if (!clearPending_) return;
    clearPending_ = false;
    if (coveredOpaque) return;
    Rgba8 c = Rgba8::from(clearColor_);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
}

bool Renderer::visible(const Rect& dst) const {
    PixelSize out = outputSize();
    SDL_Rect d = toScreen(dst);
    SDL_Rect view{0, 0, out.width, out.height};
    if (clip_) {
        SDL_Rect c = toScreen(*clip_);
        if (!SDL_IntersectRect(&view, &c, &view)) return false;
    }
    return d.w > 0 && d.h > 0 && SDL_HasIntersection(&d, &view);
}

void Renderer::setClip(std::optional<Rect> clip) {
    clip_ = clip;
    if (!renderer_) return;
    if (clip) {
        SDL_Rect c = toScreen(*clip);
        c.w = std::max(0, c.w);
        c.h = std::max(0, c.h);
        SDL_RenderSetClipRect(renderer_, &c);
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
}

Renderer::Upload* Renderer::upload(const Texture& texture) {
    if (texture.empty()) return nullptr;
    auto& slot = uploads_[texture.id()];
    if (!slot) {
        slot = std::make_unique<Upload>();
        slot->owner = texture.weak_from_this();
        slot->owned = !slot->owner.expired();
    }
    Upload& u = *slot;
    u.lastFrame = frame_;
    bool fresh = false;
    if (!u.tex || u.w != texture.width() || u.h != texture.height()) {
        if (u.tex) SDL_DestroyTexture(u.tex);
        u.blend = SDL_BLENDMODE_INVALID;
        u.mod = 0xFFFFFFFF;
        u.scaleMode = -1;
        u.opaque = false;
        u.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, texture.width(),
                                  texture.height());
        if (!u.tex) {
            log::error("cannot create a GPU texture for '" + texture.name() + "': " + SDL_GetError());
            uploads_.erase(texture.id());
            return nullptr;
        }
        u.w = texture.width();
        u.h = texture.height();
        fresh = true;
    }
    if (fresh || u.version != texture.version()) {
        PixelRect region = fresh ? texture.bounds() : texture.changedSince(u.version).intersected(texture.bounds());
        if (!region.empty()) {
            SDL_Rect r = toSdlSource(region, u.h);
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(u.tex, &r, &pixels, &pitch) == 0) {
                const size_t stride = static_cast<size_t>(texture.width()) * 4;
                const uint8_t* src = texture.data() + region.y * stride + static_cast<size_t>(region.x) * 4;
                bool opaque = convertRows(src, stride, region.w, region.h, static_cast<uint8_t*>(pixels), pitch, kWhite);
                SDL_UnlockTexture(u.tex);
                u.opaque = region == texture.bounds() ? opaque : (u.opaque && opaque);
            } else {
                log::error("cannot upload texture '" + texture.name() + "': " + SDL_GetError());
            }
            ++stats_.uploads;
        }
        u.version = texture.version();
    }
    return &u;
}

void Renderer::drawSprite(const Sprite& sprite, const Rect& dstIn, Color tint, const Material* material,
                          bool preserveAspect, float borderScale) {
    const auto& texture = sprite.texture();
    if (!texture || texture->empty()) return;
    const Rect sr = sprite.rect();
    Rect dst = preserveAspect && sr.h > 0 ? fitAspect(dstIn, sr.w / sr.h) : dstIn;
    if (!visible(dst)) return;
    PixelRect src = toPixels(sr).intersected(texture->bounds());
    if (src.empty()) return;
    if (material && material->kind() != MaterialKind::Plain) {
        Material::Output out = material->resolve(texture, src);
        if (!out.texture) return;
        drawTexture(*out.texture, out.region, dst, tint, out.filter);
        return;
    }
    Draw d;
    d.texture = texture.get();
    d.src = src;
    d.dst = toScreen(dst);
    d.tint = Rgba8::from(tint);
    d.sliced = sprite.hasBorder();
    d.border = sprite.border();
    d.borderScale = borderScale;
    d.spriteRect = {static_cast<float>(src.x), static_cast<float>(src.y), static_cast<float>(src.w),
                    static_cast<float>(src.h)};
    drawPrepared(d);
}

void Renderer::drawTexture(const Texture& texture, const Rect& dst, Color tint, ScaleFilter filter) {
    drawTexture(texture, texture.bounds(), dst, tint, filter);
}

void Renderer::drawTexture(const Texture& texture, const PixelRect& src, const Rect& dst, Color tint,
                           ScaleFilter filter) {
    if (texture.empty() || !visible(dst)) return;
    Draw d;
    d.texture = &texture;
    d.src = src.intersected(texture.bounds());
    if (d.src.empty()) return;
    d.dst = toScreen(dst);
    d.tint = Rgba8::from(tint);
    d.filter = filter;
    drawPrepared(d);
}

void Renderer::drawText(std::string_view text, const TextStyle& style, const Rect& box) {
    TextRenderer::Label label = text_.label(text, style, box);
    if (label.texture) drawTexture(*label.texture, label.rect);
}

void Renderer::fillRect(const Rect& dst, Color color) {
    if (!visible(dst)) return;
    Rgba8 c = Rgba8::from(color);
    if (c.a == 0) return;
    SDL_Rect r = toScreen(dst);
    PixelSize out = outputSize();
    flushClear(c.a == 255 && !clip_ && r.x <= 0 && r.y <= 0 && r.x + r.w >= out.width && r.y + r.h >= out.height);
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(renderer_, &r);
}

void Renderer::drawPrepared(const Draw& d) {
    if (d.dst.w <= 0 || d.dst.h <= 0) return;
    ++stats_.draws;
    const bool scaled = d.dst.w != d.src.w || d.dst.h != d.src.h;
    if (software_ && bakingAllowed_ && (scaled || d.sliced || !(d.tint == kWhite))) {
        PixelSize out = outputSize();
        const size_t bytes = static_cast<size_t>(d.dst.w) * d.dst.h * 4;
        if (d.dst.w <= 2 * out.width && d.dst.h <= 2 * out.height && bytes <= kBakeBudgetBytes / 4 &&
            drawBaked(d))
            return;
    }
    drawDirect(d);
}

bool Renderer::drawBaked(const Draw& d) {
    std::weak_ptr<const Texture> owner = d.texture->weak_from_this();
    if (owner.expired()) return false;  // not shared: it could die unseen, so nothing is kept for it
    BakeKey key;
    key.textureId = d.texture->id();
    key.sx = d.src.x;
    key.sy = d.src.y;
    key.sw = d.src.w;
    key.sh = d.src.h;
    key.dw = d.dst.w;
    key.dh = d.dst.h;
    key.tint = packTint(d.tint);
    key.filter = static_cast<int>(d.filter);
    if (d.sliced) {
        key.border[0] = static_cast<int32_t>(std::lround(d.border.left * 16));
        key.border[1] = static_cast<int32_t>(std::lround(d.border.bottom * 16));
        key.border[2] = static_cast<int32_t>(std::lround(d.border.right * 16));
        key.border[3] = static_cast<int32_t>(std::lround(d.border.top * 16));
        key.borderScale = static_cast<int32_t>(std::lround(d.borderScale * 256));
    }
    PixelSize out = outputSize();
    auto coversOutput = [&](const SDL_Rect& r) {
        return !clip_ && r.x <= 0 && r.y <= 0 && r.x + r.w >= out.width && r.y + r.h >= out.height;
    };

    const uint64_t version = d.texture->version();
    auto found = baked_->find(key);
    if (found != baked_->end() && found->second.version != version && !refreshBaked(d, found->second)) {
        bakedBytes_ -= found->second.bytes;
        baked_->erase(found);
        found = baked_->end();
    }
    if (found == baked_->end()) {
        Candidate& c = (*candidates_)[key];
        // A texture that changes in small blocks (a scratched mask) still counts as stable; one that
        // changes all over starts counting again.
        const PixelRect changed = c.version == version ? PixelRect{} : d.texture->changedSince(c.version);
        const bool smallChange = changed.w * int64_t{changed.h} * 4 <= d.src.w * int64_t{d.src.h};
        if (c.lastFrame != frame_) {
            c.frames = c.lastFrame + 1 == frame_ && smallChange ? c.frames + 1 : 1;
            c.drawsThisFrame = 0;
            c.lastFrame = frame_;
        }
        c.version = version;
        ++c.drawsThisFrame;
        // Stable for 3 frames, or drawn often enough this frame to pay for itself at once.
        if (c.frames < 3 && c.drawsThisFrame < 4) return false;
        // Spread the baking of a new screen over a few frames instead of one long hitch.
        const size_t area = static_cast<size_t>(d.dst.w) * d.dst.h;
        if (bakedPixelsThisFrame_ > 0 && bakedPixelsThisFrame_ + area > kBakePixelsPerFrame) return false;
        candidates_->erase(key);

        // Build the result: scaled (and sliced) into an RGBA buffer, y-up like a texture.
        const int dw = d.dst.w, dh = d.dst.h;
        std::vector<uint8_t> buffer(static_cast<size_t>(dw) * dh * 4);
        const size_t dstStride = static_cast<size_t>(dw) * 4;
        const uint8_t* base = d.texture->data();
        const size_t stride = static_cast<size_t>(d.texture->width()) * 4;
        auto resampleInto = [&](const PixelRect& s, const SDL_Rect& q) {
            // `q` in the result's screen terms (y down); the buffer is y-up.
            SDL_Rect inside{0, 0, dw, dh}, r;
            if (s.empty() || !SDL_IntersectRect(&q, &inside, &r) || r.w != q.w || r.h != q.h) return;
            uint8_t* at = &buffer[static_cast<size_t>(dh - (q.y + q.h)) * dstStride + static_cast<size_t>(q.x) * 4];
            resampleRgba(base + s.y * stride + static_cast<size_t>(s.x) * 4, s.w, s.h, stride, at, q.w, q.h, dstStride,
                         d.filter);
        };
        if (d.sliced) {
            std::array<SliceQuad, 9> quads;
            int n = nineSlice(d.spriteRect, d.border, Rect{0, 0, float(dw), float(dh)}, d.borderScale, quads);
            for (int i = 0; i < n; ++i)
                resampleInto(toPixels(quads[i].src).intersected(d.texture->bounds()), toScreen(quads[i].dst));
        } else {
            resampleInto(d.src, SDL_Rect{0, 0, dw, dh});
        }
        Baked b;
        b.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, dw, dh);
        void* pixels = nullptr;
        int pitch = 0;
        if (!b.tex || SDL_LockTexture(b.tex, nullptr, &pixels, &pitch) != 0) return false;
        b.opaque = convertRows(buffer.data(), dstStride, dw, dh, static_cast<uint8_t*>(pixels), pitch, d.tint);
        SDL_UnlockTexture(b.tex);
        SDL_SetTextureBlendMode(b.tex, b.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        bakedPixelsThisFrame_ += area;
        b.bytes = buffer.size();
        b.version = version;
        b.owner = std::move(owner);
        bakedBytes_ += b.bytes;
        ++stats_.bakes;
        found = baked_->emplace(key, std::move(b)).first;
        // Keep within budget, least recently drawn first (never the one just made).
        while (bakedBytes_ > kBakeBudgetBytes && baked_->size() > 1) {
            auto oldest = baked_->end();
            for (auto it = baked_->begin(); it != baked_->end(); ++it)
                if (it != found && (oldest == baked_->end() || it->second.lastFrame < oldest->second.lastFrame))
                    oldest = it;
            if (oldest == baked_->end()) break;
            bakedBytes_ -= oldest->second.bytes;
            baked_->erase(oldest);
        }
    }
    Baked& b = found->second;
    b.lastFrame = frame_;
    flushClear(b.opaque && coversOutput(d.dst));
    SDL_RenderCopy(renderer_, b.tex, nullptr, &d.dst);
    ++stats_.bakedDraws;
    return true;
}

bool Renderer::refreshBaked(const Draw& d, Baked& b) {
    if (d.sliced) return false;  // panels rarely change; rebuild them when stable again
    const PixelRect changed = d.texture->changedSince(b.version).intersected(d.src);
    if (changed.empty()) {
        b.version = d.texture->version();
        return true;
    }
    if (changed.w * int64_t{changed.h} * 4 > d.src.w * int64_t{d.src.h}) return false;
    // The result pixels whose samples may come from the changed block, with a margin for the
    // interpolation's neighbours. Columns and rows are y-up here, like the texture.
    const int dw = d.dst.w, dh = d.dst.h;
    const double sx = double(dw) / d.src.w, sy = double(dh) / d.src.h;
    const int x0 = int(std::floor((changed.x - d.src.x - 1) * sx)) - 1;
    const int x1 = int(std::ceil((changed.x + changed.w - d.src.x + 1) * sx)) + 1;
    const int y0 = int(std::floor((changed.y - d.src.y - 1) * sy)) - 1;
    const int y1 = int(std::ceil((changed.y + changed.h - d.src.y + 1) * sy)) + 1;
    const PixelRect win = PixelRect{x0, y0, x1 - x0, y1 - y0}.intersected({0, 0, dw, dh});
    if (win.empty()) {
        b.version = d.texture->version();
        return true;
    }
    const size_t winStride = static_cast<size_t>(win.w) * 4;
    std::vector<uint8_t> pixels(winStride * win.h);
    const size_t stride = static_cast<size_t>(d.texture->width()) * 4;
    const uint8_t* src = d.texture->data() + d.src.y * stride + static_cast<size_t>(d.src.x) * 4;
    if (!resampleRgbaWindow(src, d.src.w, d.src.h, stride, dw, dh, win, pixels.data(), winStride, d.filter))
        return false;
    SDL_Rect rect{win.x, dh - (win.y + win.h), win.w, win.h};
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(b.tex, &rect, &locked, &pitch) != 0) return false;
    const bool opaque = convertRows(pixels.data(), winStride, win.w, win.h, static_cast<uint8_t*>(locked), pitch, d.tint);
    SDL_UnlockTexture(b.tex);
    if (b.opaque && !opaque) {
        b.opaque = false;
        SDL_SetTextureBlendMode(b.tex, SDL_BLENDMODE_BLEND);
    }
    b.version = d.texture->version();
    bakedPixelsThisFrame_ += static_cast<size_t>(win.w) * win.h;
    ++stats_.refreshes;
    return true;
}

void Renderer::drawDirect(const Draw& d) {
    Upload* u = upload(*d.texture);
    if (!u) return;
    const bool opaque = u->opaque && d.tint.a == 255;
    const SDL_BlendMode blend = opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (u->blend != blend) {
        SDL_SetTextureBlendMode(u->tex, blend);
        u->blend = blend;
    }
    const uint32_t mod = packTint(d.tint);
    if (u->mod != mod) {
        SDL_SetTextureColorMod(u->tex, d.tint.r, d.tint.g, d.tint.b);
        SDL_SetTextureAlphaMod(u->tex, d.tint.a);
        u->mod = mod;
    }
    if (!(d.tint == kWhite)) ++stats_.modulatedDraws;
    const int scaleMode = d.filter == ScaleFilter::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    if (!software_ && u->scaleMode != scaleMode) {
        SDL_SetTextureScaleMode(u->tex, static_cast<SDL_ScaleMode>(scaleMode));
        u->scaleMode = scaleMode;
    }
    PixelSize out = outputSize();
    const bool covers = !clip_ && d.dst.x <= 0 && d.dst.y <= 0 && d.dst.x + d.dst.w >= out.width &&
                        d.dst.y + d.dst.h >= out.height;
    flushClear(opaque && covers && !d.sliced);
    if (d.sliced) {
        std::array<SliceQuad, 9> quads;
        Rect dst{float(d.dst.x), float(d.dst.y), float(d.dst.w), float(d.dst.h)};
        int n = nineSlice(d.spriteRect, d.border, dst, d.borderScale, quads);
        for (int i = 0; i < n; ++i) {
            SDL_Rect q = toScreen(quads[i].dst);
            PixelRect s = toPixels(quads[i].src).intersected(d.texture->bounds());
            if (q.w <= 0 || q.h <= 0 || s.empty()) continue;
            SDL_Rect sr = toSdlSource(s, u->h);
            SDL_RenderCopy(renderer_, u->tex, &sr, &q);
        }
        return;
    }
    SDL_Rect sr = toSdlSource(d.src, u->h);
    SDL_RenderCopy(renderer_, u->tex, &sr, &d.dst);
}

void Renderer::endFrame() {
    flushClear(false);
    if (target_ == Target::Window)
        SDL_RenderPresent(renderer_);
    else
        SDL_RenderFlush(renderer_);
    text_.endFrame();
    if (frame_ % 30 == 0) sweep();
    stats_.gpuTextures = static_cast<int>(uploads_.size());
    stats_.bakedEntries = static_cast<int>(baked_->size());
    stats_.bakedBytes = bakedBytes_;
    lastStats_ = stats_;
    ++frame_;
}

void Renderer::sweep() {
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        const Upload& u = *it->second;
        // A texture not held by a shared_ptr cannot tell us when it dies: keep its copy briefly.
        const uint64_t keep = u.owned ? kKeepFrames : 30;
        bool dead = (u.owned && u.owner.expired()) || u.lastFrame + keep < frame_;
        it = dead ? uploads_.erase(it) : std::next(it);
    }
    for (auto it = baked_->begin(); it != baked_->end();) {
        auto owner = it->second.owner.lock();
        // Results of a texture that changed since are kept only while they are still being drawn.
        const bool stale = owner && owner->version() != it->second.version && it->second.lastFrame + 30 < frame_;
        bool dead = !owner || stale || it->second.lastFrame + kKeepFrames < frame_;
        if (dead) {
            bakedBytes_ -= it->second.bytes;
            it = baked_->erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = candidates_->begin(); it != candidates_->end();)
        it = it->second.lastFrame + 2 < frame_ ? candidates_->erase(it) : std::next(it);
}

void Renderer::releaseCaches() {
    uploads_.clear();
    baked_->clear();
    candidates_->clear();
    bakedBytes_ = 0;
}

std::shared_ptr<Texture> Renderer::capture() {
    flushClear(false);
    PixelSize size = outputSize();
    if (size.width <= 0 || size.height <= 0) return nullptr;
    std::vector<uint32_t> argb(static_cast<size_t>(size.width) * size.height);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), size.width * 4) != 0) {
        log::error(std::string("cannot read the frame's pixels: ") + SDL_GetError());
        return nullptr;
    }
    auto texture = Texture::create(size.width, size.height, "capture");
    uint8_t* d = texture->mutableData();
    for (int row = 0; row < size.height; ++row) {
        const uint32_t* s = &argb[static_cast<size_t>(row) * size.width];
        uint8_t* o = d + static_cast<size_t>(size.height - 1 - row) * size.width * 4;
        for (int x = 0; x < size.width; ++x, o += 4) {
            uint32_t p = s[x];
            o[0] = static_cast<uint8_t>(p >> 16);
            o[1] = static_cast<uint8_t>(p >> 8);
            o[2] = static_cast<uint8_t>(p);
            o[3] = static_cast<uint8_t>(p >> 24);
        }
    }
    texture->apply();
    return texture;
}

}  // namespace eng
