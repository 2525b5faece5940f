// Baked results of the software renderer: scaled, tinted, sliced copies drawn 1:1 (see Renderer.h).
#include <SDL.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/RendererParts.h"

namespace eng {

using namespace renderdetail;

bool Renderer::drawBaked(const Draw& d) {
    std::weak_ptr<const Texture> owner = d.texture->weak_from_this();
    if (owner.expired()) return false;  // not shared: it could die unseen, so nothing is kept for it
    // A picture of one colour (a glow, rays, a particle) composes from its resampled alpha, a
    // quarter of a bake's bytes, at least as fast as a bake is drawn: it is never baked.
    if (!d.sliced && composer_->classify(*d.texture, d.src, frame_).kind == RegionKind::OneColour) return false;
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
        // Within budget: results not drawn since the frame before last go first, least recently
        // drawn first. Those still in use stay; when they fill the budget, this draw is composed
        // instead (putting out one in use would only bake it again a frame later, frame after frame).
        while (bakedBytes_ + area * 4 > kBakeBudgetBytes) {
            auto oldest = baked_->end();
            for (auto it = baked_->begin(); it != baked_->end(); ++it)
                if (it->second.lastFrame + 1 < frame_ && (oldest == baked_->end() || it->second.lastFrame < oldest->second.lastFrame))
                    oldest = it;
            if (oldest == baked_->end()) return false;
            bakedBytes_ -= oldest->second.bytes;
            baked_->erase(oldest);
        }
        candidates_->erase(key);

        // The result: scaled, sliced and tinted the way a composed draw is, kept as its own texture,
        // or as the bands around a transparent middle.
        const int dw = d.dst.w, dh = d.dst.h;
        Baked b;
        const Gaps gaps = gapsOf(d);
        const SDL_Rect hole = gaps.hole.w > 0 ? gaps.hole : gaps.solid;
        b.solid = gaps.solid;
        b.solidValue = gaps.solidValue;
        if (hole.w > 0 && hole.h > 0) {
            const SDL_Rect parts[4] = {{0, 0, dw, hole.y},
                                       {0, hole.y + hole.h, dw, dh - hole.y - hole.h},
                                       {0, hole.y, hole.x, hole.h},
                                       {hole.x + hole.w, hole.y, dw - hole.x - hole.w, hole.h}};
            for (const SDL_Rect& r : parts)
                if (r.w > 0 && r.h > 0) b.bands[b.count++].rect = r;
        } else {
            b.bands[b.count++].rect = SDL_Rect{0, 0, dw, dh};
        }
        for (int i = 0; i < b.count; ++i) {
            Baked::Band& band = b.bands[i];
            band.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, band.rect.w,
                                         band.rect.h);
            void* pixels = nullptr;
            int pitch = 0;
            if (!band.tex || SDL_LockTexture(band.tex, nullptr, &pixels, &pitch) != 0) return false;
            BufferSink sink(static_cast<uint8_t*>(pixels), pitch, band.rect);
            band.opaque = compose(d, band.rect, sink, false).opaque;
            SDL_UnlockTexture(band.tex);
            SDL_SetTextureBlendMode(band.tex, band.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            b.bytes += static_cast<size_t>(band.rect.w) * band.rect.h * 4;
        }
        bakedPixelsThisFrame_ += area;
        b.version = version;
        b.owner = std::move(owner);
        bakedBytes_ += b.bytes;
        ++stats_.bakes;
        found = baked_->emplace(key, std::move(b)).first;
    }
    Baked& b = found->second;
    b.lastFrame = frame_;
    flushClear(b.opaque() && coversOutput(d.dst));
    for (int i = 0; i < b.count; ++i) {
        const SDL_Rect& r = b.bands[i].rect;
        const SDL_Rect src{0, 0, r.w, r.h}, dst{d.dst.x + r.x, d.dst.y + r.y, r.w, r.h};
        SDL_RenderCopy(renderer_, b.bands[i].tex, &src, &dst);
    }
    if (b.solid.w > 0 && b.solid.h > 0) {
        const SDL_Rect r{d.dst.x + b.solid.x, d.dst.y + b.solid.y, b.solid.w, b.solid.h};
        const uint32_t v = b.solidValue;
        if ((v >> 24) == 255) {
            // Opaque: the fill writes the very pixels the bake would have held.
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255);
            SDL_RenderFillRect(renderer_, &r);
        } else {
            // Translucent (headless only, see gapsOf): blended as SDL blends a texture of it.
            SDL_Rect view{0, 0, out.width, out.height}, vis;
            if (clip_) {
                const SDL_Rect c = toScreen(*clip_);
                SDL_IntersectRect(&view, &c, &view);
            }
            if (SDL_IntersectRect(&r, &view, &vis)) {
                SDL_RenderFlush(renderer_);
                auto* pixels = static_cast<uint8_t*>(surface_->pixels);
                for (int y = vis.y; y < vis.y + vis.h; ++y)
                    blendFill(reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * surface_->pitch) + vis.x, v, vis.w);
            }
        }
    }
    ++stats_.bakedDraws;
    return true;
}

bool Renderer::refreshBaked(const Draw& d, Baked& b) {
    if (d.sliced) return false;  // panels rarely change; rebuild them when stable again
    if (b.count != 1 || b.solid.w > 0) return false;  // held as a fill: made again from the new pixels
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
    SDL_Texture* tex = b.bands[0].tex;
    if (SDL_LockTexture(tex, &rect, &locked, &pitch) != 0) return false;
    const bool opaque = convertRows(pixels.data(), winStride, win.w, win.h, static_cast<uint8_t*>(locked), pitch, d.tint);
    SDL_UnlockTexture(tex);
    if (b.bands[0].opaque && !opaque) {
        b.bands[0].opaque = false;
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    }
    b.version = d.texture->version();
    bakedPixelsThisFrame_ += static_cast<size_t>(win.w) * win.h;
    ++stats_.refreshes;
    return true;
}

void Renderer::sweep() {
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        const Upload& u = *it->second;
        // A texture not held by a shared_ptr cannot tell us when it dies: keep its copy briefly.
        const uint64_t keep = u.owned ? 120 : 30;
        bool dead = (u.owned && u.owner.expired()) || u.lastFrame + keep < frame_;
        if (dead) uploadBytes_ -= static_cast<size_t>(u.w) * u.h * 4;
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
    composer_->sweep(frame_, kKeepFrames);
}

}  // namespace eng
