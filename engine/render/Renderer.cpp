/*
 * Draws sprites, textures, text and plain fills through an SDL renderer, into a window or into an
 * ARGB surface in memory. Sprites, textures and labels are tested against the output and the clip,
 * turned into a `Draw` in screen pixels and handed to `drawPrepared`, which on the software
 * renderer may bake or compose the result and otherwise leaves it to `drawDirect` and an uploaded
 * SDL texture. Fills go their own way in `fillRect`. The clear is held back: `beginFrame` records
 * its colour, and a later draw, `capture` or `endFrame` carries it out or drops it through
 * `flushClear`. Drawing belongs between `beginFrame` and `endFrame`, and the frame number that
 * `endFrame` advances is the clock by which uploads age.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Check.h"
#include "engine/core/Log.h"
#include "engine/render/RendererParts.h"

namespace eng {

using namespace renderdetail;

static_assert(Renderer::kCacheBudgetBytes == Renderer::kBakeBudgetBytes + Renderer::kUploadBudgetBytes +
                                                 ComposeCache::kResampledBudgetBytes + TextRenderer::kBudgetBytes,
              "the stated total is what the caches' budgets add up to");

namespace renderdetail {

// Turns RGBA bytes stored bottom row first into ARGB words stored top row first, tinted on the way
// if asked. The result tells whether the block is opaque: the alphas are ANDed together, and 0xFF
// survives when each one is 255 (255 & 254 gives 254, so one such pixel is enough for false).
bool convertRows(const uint8_t* src, size_t srcStride, int w, int h, uint8_t* dst, int dstPitch, Rgba8 tint) {
    uint32_t alphaAnd = 0xFF;
    const bool plain = tint == kWhite;
    // The table is built for a real tint alone; the plain branch never reads it, so white costs no
    // set-up.
    const std::optional<TintTable> table = plain ? std::nullopt : std::optional<TintTable>(std::in_place, tint);
    for (int row = 0; row < h; ++row) {
        // The flip: with h = 3, output row 0 reads source row 2 and output row 2 reads source row
        // 0.
        const uint8_t* s = src + static_cast<size_t>(h - 1 - row) * srcStride;
        auto* d = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(row) * dstPitch);
        if (plain) {
            for (int x = 0; x < w; ++x, s += 4) {
                alphaAnd &= s[3];
                // Bytes 10 20 30 FF (hex) become the word 0xFF102030.
                d[x] = (uint32_t{s[3]} << 24) | (uint32_t{s[0]} << 16) | (uint32_t{s[1]} << 8) | s[2];
            }
        } else {
            alphaAnd &= convertRow(s, w, d, *table);
        }
    }
    return alphaAnd == 0xFF;
}

}  // namespace renderdetail

// Sets up empty caches and nothing of SDL. The create functions attach the renderer, and an
// instance can be drawn with once `init` has returned true.
Renderer::Renderer()
    : baked_(std::make_unique<std::unordered_map<BakeKey, Baked, BakeKeyHash>>()),
      candidates_(std::make_unique<std::unordered_map<BakeKey, Candidate, BakeKeyHash>>()),
      composer_(std::make_unique<ComposeCache>()),
      scratch_(std::make_unique<Scratch>()) {}

// The order matters. The caches that hold SDL textures go before the renderer, because
// SDL_DestroyRenderer frees the textures it still has and destroying one afterwards would touch
// freed memory. The software renderer draws into the surface, so it goes before the surface, and
// the pixels go last: SDL does not free memory that was passed in to make a surface.
Renderer::~Renderer() {
    uploads_.clear();
    baked_->clear();
    scratch_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    std::free(surfacePixels_);
}

// Each side must be 1 to 16384, so the row length of at most 65536 bytes fits SDL's int pitch. On
// a later failure the half-built object is dropped and its destructor releases whatever was
// already made.
std::unique_ptr<Renderer> Renderer::createHeadless(int width, int height, std::string* error) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        if (error) *error = "headless output of " + std::to_string(width) + "x" + std::to_string(height) + " is refused";
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    r->target_ = Target::Headless;
    // Memory the system hands out zeroed and maps page by page as it is first drawn on, instead of
    // SDL's allocation that writes every byte of it (8 MB at 1080x1920) before the first frame.
    r->surfacePixels_ = std::calloc(static_cast<size_t>(width) * height, 4);
    if (r->surfacePixels_)
        r->surface_ = SDL_CreateRGBSurfaceWithFormatFrom(r->surfacePixels_, width, height, 32, width * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
    if (!r->surface_) {
        if (error) *error = std::string("cannot create the offscreen surface: ") + SDL_GetError();
        return nullptr;
    }
    // A null renderer is not tested here: `init` does that for both create functions and fills in
    // the error.
    r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->init(error)) return nullptr;
    return r;
}

// Asks for an accelerated renderer with vsync and falls back to SDL's software one, so a missing
// GPU driver costs speed and not the window. The window is borrowed: the destructor does not
// destroy it.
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
    // Decides whether `drawPrepared` tries baking and composing at all. If SDL cannot describe the
    // renderer, `info` stays zeroed with a null name, and the renderer counts as not software.
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || (info.name && std::strcmp(info.name, "software") == 0);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return true;
}

// In pixels, not window units, which can differ on high-density screens. For a window SDL is asked
// on each call, so a resize is seen by the next draw.
PixelSize Renderer::outputSize() const {
    PixelSize s;
    if (surface_) return {surface_->w, surface_->h};
    SDL_GetRendererOutputSize(renderer_, &s.width, &s.height);
    return s;
}

// Draws nothing yet: recording the colour lets a first draw that hides the whole output save the
// clear. A clip left over from the previous frame is dropped here.
void Renderer::beginFrame(Color clear) {
    stats_ = {};
    bakedPixelsThisFrame_ = 0;
    clearColor_ = clear;
    clearPending_ = true;
    inFrame_ = true;
    setClip(std::nullopt);
}

// Runs the held-back clear at most once per frame, and must come before anything else reaches the
// target, or the clear would wipe it. Passing true is a promise that the caller is about to
// overwrite each output pixel with opaque colour. SDL_RenderClear ignores the clip rectangle, so a
// clip set before the first draw does no harm.
void Renderer::flushClear(bool coveredOpaque) {
    if (!clearPending_) return;
    clearPending_ = false;
    if (coveredOpaque) return;
    Rgba8 c = Rgba8::from(clearColor_);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
}

// Compares whole screen pixels, so a rectangle that rounds to no width or height counts as
// invisible, as does anything under a clip that lies off the output.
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

// The clip is kept twice: `clip_` serves `visible`, the full-cover tests and the hand-made
// blending in `fillRect`, while SDL's copy limits its own drawing. Both have to change together.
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

// Finds or makes the SDL texture for `texture`, keyed by its id, and brings its pixels up to date.
// Returns null for an empty texture or when SDL cannot create one. The pointer stays good when the
// map grows, since entries live on the heap, but not past the removal of its entry, for example by
// `releaseCaches`.
Renderer::Upload* Renderer::upload(const Texture& texture) {
    if (texture.empty()) return nullptr;
    auto& slot = uploads_[texture.id()];
    if (!slot) {
        slot = std::make_unique<Upload>();
        // A texture that no shared_ptr holds gives an empty weak pointer from the start. `owned`
        // records that, so an expired `owner` can be told apart from one that never existed.
        slot->owner = texture.weak_from_this();
        slot->owned = !slot->owner.expired();
    }
    Upload& u = *slot;
    u.lastFrame = frame_;
    bool fresh = false;
    if (!u.tex || u.w != texture.width() || u.h != texture.height()) {
        if (u.tex) {
            // The old size leaves the byte count before the new texture is tried. If creation then
            // fails, the entry is erased and the count is already right.
            SDL_DestroyTexture(u.tex);
            uploadBytes_ -= static_cast<size_t>(u.w) * u.h * 4;
            u.w = u.h = 0;
        }
        // A new SDL texture has none of the state set on the old one. The blend and scale mode
        // start at values no draw asks for, so `drawDirect` sets them when it next needs them.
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
        uploadBytes_ += static_cast<size_t>(u.w) * u.h * 4;
        fresh = true;
        // Within budget, least recently drawn first; one drawn this frame or the last stays even over
        // budget (it would only be uploaded again a frame later).
        while (uploadBytes_ > kUploadBudgetBytes) {
            // With `frame_` at 10, entries last drawn in frame 8 or earlier may go, while those of
            // 9 and 10 stay. The entry being filled carries the current frame, so `u` cannot be
            // evicted under this function. When no candidate is left the loop stops over budget
            // instead of spinning.
            auto oldest = uploads_.end();
            for (auto it = uploads_.begin(); it != uploads_.end(); ++it)
                if (it->second->lastFrame + 1 < frame_ && (oldest == uploads_.end() || it->second->lastFrame < oldest->second->lastFrame))
                    oldest = it;
            if (oldest == uploads_.end()) break;
            uploadBytes_ -= static_cast<size_t>(oldest->second->w) * oldest->second->h * 4;
            uploads_.erase(oldest);
        }
    }
    if (fresh || u.version != texture.version()) {
        // A new SDL texture has undefined contents and needs the whole picture; an existing one
        // gets just the block changed since its last upload, cut to the bounds so the lock and the
        // reads stay inside.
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
                // A partial upload can turn the flag off but not on: the pixels outside the block
                // were not looked at. A picture that becomes opaque block by block is therefore
                // blended until its next full upload, which costs time but draws the same.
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

// Fits the target to the sprite's shape if asked, drops what cannot be seen, then draws either
// through the material or as a possibly nine-sliced `Draw`. Visibility is tested after the
// fitting, because the fitted rectangle is the one that will be drawn.
void Renderer::drawSprite(const Sprite& sprite, const Rect& dstIn, Color tint, const Material* material,
                          bool preserveAspect, float borderScale) {
    const auto& texture = sprite.texture();
    if (!texture || texture->empty()) return;
    const Rect sr = sprite.rect();
    Rect dst = preserveAspect && sr.h > 0 ? fitAspect(dstIn, sr.w / sr.h) : dstIn;
    if (!visible(dst)) return;
    PixelRect src = toPixels(sr).intersected(texture->bounds());
    if (src.empty()) return;
    // A material's result is drawn as one stretched picture, so the border and `borderScale` play
    // no part here. Resolving comes after the visibility test, which spares hidden sprites the
    // composition, and `out` keeps the texture alive until the draw returns.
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
    // Taken from the clipped source and not from the sprite's own rectangle, so that the slices
    // are cut from pixels the texture has.
    d.spriteRect = {static_cast<float>(src.x), static_cast<float>(src.y), static_cast<float>(src.w),
                    static_cast<float>(src.h)};
    drawPrepared(d);
}

void Renderer::drawTexture(const Texture& texture, const Rect& dst, Color tint, ScaleFilter filter) {
    drawTexture(texture, texture.bounds(), dst, tint, filter);
}

// The source is cut to the texture but the target is not shrunk to match: asking for x = -10, w =
// 110 of a picture 100 wide stretches its 100 columns over the whole of `dst`.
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

// The label is laid out for the unscaled box and its picture is scaled afterwards about the box's
// origin, so an animated scale does not change what is asked of the text renderer.
void Renderer::drawText(std::string_view text, const TextStyle& style, const Rect& box, float scale) {
    // A label may stick out of its box (when even its smallest size does not fit), but not by more
    // than the box's own size: a box that far out of sight is not laid out or rendered at all.
    const Rect shown{box.x, box.y, box.w * scale, box.h * scale};
    // A box of 100x40 at (200, 300) with scale 1 is tested as 300x120 from (100, 260).
    if (!visible(Rect{shown.x - shown.w, shown.y - shown.h, shown.w * 3, shown.h * 3})) return;
    TextRenderer::Label label = text_.glyphs(text, style, box);
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // scales.
    if (!label.texture || !(scale > 0)) return;
    const Rect& r = label.rect;
    // With the box at x = 100, the label at 110 and scale 2, the label lands at 100 + 10 * 2 =
    // 120.
    const Rect dst = scale == 1.f ? r
                                  : Rect{box.x + (r.x - box.x) * scale, box.y + (r.y - box.y) * scale, r.w * scale,
                                         r.h * scale};
    if (label.texture->empty() || !visible(dst)) return;
    Draw d;
    d.texture = label.texture.get();
    d.src = label.texture->bounds();
    d.dst = toScreen(dst);
    d.tint = Rgba8::from(style.color);
    d.label = true;
    drawPrepared(d);
}

// Fills without going through `drawPrepared`, so it is not counted in `stats_.draws`.
void Renderer::fillRect(const Rect& dst, Color color) {
    if (!visible(dst)) return;
    Rgba8 c = Rgba8::from(color);
    // Leaving before `flushClear` keeps the clear pending, so a later opaque draw may still save
    // it.
    if (c.a == 0) return;
    SDL_Rect r = toScreen(dst);
    PixelSize out = outputSize();
    flushClear(c.a == 255 && !clip_ && r.x <= 0 && r.y <= 0 && r.x + r.w >= out.width && r.y + r.h >= out.height);
    if (c.a < 255 && surface_ && surface_->format->format == SDL_PIXELFORMAT_ARGB8888) {
        // SDL blends a fill one division at a time; the same arithmetic four pixels at once, headless.
        SDL_Rect view{0, 0, out.width, out.height}, vis;
        // Writing to the surface directly bypasses SDL's clip, so the clip and the output's edges
        // are applied by hand; without that the loop would write outside the pixel memory.
        if (clip_) {
            SDL_Rect k = toScreen(*clip_);
            if (!SDL_IntersectRect(&view, &k, &view)) return;
        }
        if (!SDL_IntersectRect(&r, &view, &vis)) return;
        // SDL may still hold earlier draws, the clear included, in its queue. They have to land
        // first, or they would be painted over this fill later.
        SDL_RenderFlush(renderer_);
        auto* pixels = static_cast<uint8_t*>(surface_->pixels);
        for (int y = vis.y; y < vis.y + vis.h; ++y)
            fillBlended(reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * surface_->pitch) + vis.x, c, vis.w);
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(renderer_, &r);
}

// Read once at start-up; the variable turns the log on by being set, even to nothing. It prints to
// stderr on one frame in 60.
static bool g_drawLog = std::getenv("LEXIPIC_DRAWLOG") != nullptr;
// Picks the path for one draw; each attempt that returns true has finished it. An accelerated
// renderer goes straight to `drawDirect`, and so does an unscaled, unsliced, untinted picture in
// software, where there is nothing to save by keeping a converted copy.
void Renderer::drawPrepared(const Draw& d) {
    if (d.dst.w <= 0 || d.dst.h <= 0) return;
    if (g_drawLog && frame_ % 60 == 0) fprintf(stderr, "DRAW f%llu %s src %dx%d dst %d,%d %dx%d tint %08x sliced %d\n", (unsigned long long)frame_, d.texture->name().c_str(), d.src.w, d.src.h, d.dst.x, d.dst.y, d.dst.w, d.dst.h, packTint(d.tint), d.sliced);
    ++stats_.draws;
    const bool scaled = d.dst.w != d.src.w || d.dst.h != d.src.h;
    // A label costs little to compose; baking or uploading it would keep it a second time.
    if (software_ && bakingAllowed_ && d.label && drawComposed(d)) return;
    if (software_ && bakingAllowed_ && (scaled || d.sliced || !(d.tint == kWhite))) {
        PixelSize out = outputSize();
        const size_t bytes = static_cast<size_t>(d.dst.w) * d.dst.h * 4;
        // On a 1080x1920 output, targets up to 2160x3840 qualify. Something zoomed further would
        // need a large buffer for pixels that are mostly out of sight, so SDL draws it clipped
        // instead.
        if (d.dst.w <= 2 * out.width && d.dst.h <= 2 * out.height) {
            if (bytes <= kLargestBakeBytes && drawBaked(d)) return;
            // Not baked (yet): composed for this frame, unless it is the plain stretch of an opaque
            // picture, which SDL does faster than a resample.
            const bool plainStretch = !d.sliced && d.tint == kWhite && composer_->opaque(*d.texture, frame_);
            if (!plainStretch && drawComposed(d)) return;
        }
    }
    drawDirect(d);
}

// Uploads first, so that after a failure the clear is still pending for the next draw. `Upload`
// remembers the blend mode, tint and scale mode last set, and SDL is called when one of them
// changes.
void Renderer::drawDirect(const Draw& d) {
    Upload* u = upload(*d.texture);
    if (!u) return;
    // Both are needed: an opaque picture with a tint alpha of 128 still has to be blended.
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
    // A sliced draw never counts as covering: its pieces are rounded one by one and empty ones are
    // skipped, so a gap could show what was there before.
    flushClear(opaque && covers && !d.sliced);
    if (d.sliced) {
        std::array<SliceQuad, 9> quads;
        Rect dst{float(d.dst.x), float(d.dst.y), float(d.dst.w), float(d.dst.h)};
        int n = nineSlice(d.spriteRect, d.border, dst, d.borderScale, quads);
        for (int i = 0; i < n; ++i) {
            SDL_Rect q = toScreen(quads[i].dst);
            PixelRect s = toPixels(quads[i].src).intersected(d.texture->bounds());
            // A slice thinner than a pixel can round to nothing, and its source can be empty; such
            // pieces are left out.
            if (q.w <= 0 || q.h <= 0 || s.empty()) continue;
            SDL_Rect sr = toSdlSource(s, u->h);
            SDL_RenderCopy(renderer_, u->tex, &sr, &q);
        }
        return;
    }
    SDL_Rect sr = toSdlSource(d.src, u->h);
    SDL_RenderCopy(renderer_, u->tex, &sr, &d.dst);
}

// A frame without draws still gets its clear here. The sizes are recorded after the sweep and so
// show what is still held, and `lastStats_` keeps them when `beginFrame` resets `stats_`. The
// frame number moves last, so that all work of this frame is stamped with the same one.
void Renderer::endFrame() {
    flushClear(false);
    if (target_ == Target::Window)
        SDL_RenderPresent(renderer_);
    else
        SDL_RenderFlush(renderer_);
    text_.endFrame();
    if (frame_ % 30 == 0) sweep();
    stats_.gpuTextures = static_cast<int>(uploads_.size());
    stats_.uploadBytes = uploadBytes_;
    stats_.bakedEntries = static_cast<int>(baked_->size());
    stats_.bakedBytes = bakedBytes_;
    stats_.resampledBytes = composer_->resampledBytes();
    stats_.labelBytes = text_.labelBytes();
    lastStats_ = stats_;
    if (g_drawLog && frame_ % 60 == 0) { size_t up=0; for (auto& [k,u]: uploads_) up += size_t(u->w)*u->h*4; fprintf(stderr, "STATS f%llu draws %d baked %d composed %d modulated %d bakes %d uploads %d gpuTex %d (%zu KB) bakedEntries %d (%zu KB) resampled %zu KB labels %zu scratch %dx%d\n", (unsigned long long)frame_, stats_.draws, stats_.bakedDraws, stats_.composedDraws, stats_.modulatedDraws, stats_.bakes, stats_.uploads, stats_.gpuTextures, up>>10, stats_.bakedEntries, stats_.bakedBytes>>10, stats_.resampledBytes>>10, text_.cachedLabels(), scratch_->w, scratch_->h); }
    ++frame_;
    inFrame_ = false;
}


// The byte counts are reset with the maps they describe; otherwise the next upload would evict for
// memory no longer held. Later draws fill the caches again. `text_` is not touched.
void Renderer::releaseCaches() {
    uploads_.clear();
    uploadBytes_ = 0;
    baked_->clear();
    candidates_->clear();
    bakedBytes_ = 0;
    composer_->clear();
    scratch_ = std::make_unique<Scratch>();
    composeBuffer_ = {};
}

// Copies what has been drawn so far into a new texture, or returns null if there is no output or
// it cannot be read. A window's back buffer is undefined once presented, hence the check; the
// headless surface keeps its pixels and can be read between frames too.
std::shared_ptr<Texture> Renderer::capture() {
    if (!ENG_CHECK(inFrame_ || target_ != Target::Window, nullptr,
                   "Renderer::capture in a window outside a frame; capture between beginFrame and endFrame"))
        return nullptr;
    // Without this, a capture before the first draw would return the previous frame's pixels.
    flushClear(false);
    PixelSize size = outputSize();
    if (size.width <= 0 || size.height <= 0) return nullptr;
    auto texture = Texture::create(size.width, size.height, "capture");
    uint8_t* d = texture->mutableData();
    auto convert = [&](const uint32_t* s, int row) {
        // Flips back to bottom row first: at height 4, screen row 0 goes to texture row 3.
        uint8_t* o = d + static_cast<size_t>(size.height - 1 - row) * size.width * 4;
        for (int x = 0; x < size.width; ++x, o += 4) {
            const uint32_t p = s[x];
            // The reverse of the plain branch in `convertRows`: 0xFF102030 becomes bytes 10 20 30
            // FF.
            o[0] = static_cast<uint8_t>(p >> 16);
            o[1] = static_cast<uint8_t>(p >> 8);
            o[2] = static_cast<uint8_t>(p);
            o[3] = static_cast<uint8_t>(p >> 24);
        }
    };
    if (surface_ && surface_->format->format == SDL_PIXELFORMAT_ARGB8888) {
        // Headless, the frame is read where it lies (no second 8 MB copy on the way).
        SDL_RenderFlush(renderer_);
        for (int row = 0; row < size.height; ++row)
            convert(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(row) * surface_->pitch), row);
    } else {
        std::vector<uint32_t> argb(static_cast<size_t>(size.width) * size.height);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), size.width * 4) != 0) {
            log::error(std::string("cannot read the frame's pixels: ") + SDL_GetError());
            return nullptr;
        }
        for (int row = 0; row < size.height; ++row) convert(&argb[static_cast<size_t>(row) * size.width], row);
    }
    texture->apply();
    return texture;
}

}  // namespace eng
