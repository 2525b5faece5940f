// The bench scene drawn the plain SDL way (the yardstick the engine's renderer is measured against):
// SDL's software renderer, colour and alpha modulation set on every draw, nine-slices cut by hand.
#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "bench/RenderBenchScene.h"

namespace benchscene {

// The same pictures drawn the plain SDL way, modulation set on every draw.
class PlainLoop {
public:
    // Does all the work that need not be repeated per frame: pictures are uploaded and labels
    // rendered to textures here, so frame() only sets modulation and copies. The renderer draws
    // into surface_, so no window is involved.
    explicit PlainLoop(const Scene& scene) : scene_(scene) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        TTF_Init();
        font_ = TTF_OpenFont(benchscene::kFont, scene_.labelSize);
        const auto& s = scene_;
        background_ = upload(*s.background->texture());
        picture_ = upload(*s.picture->texture());
        for (const auto& img : s.images) {
            // The map slot starts null, so a texture shared by many images is uploaded once; the
            // 60 images of the Scaled scene need just three uploads.
            auto& t = textures_[img.sprite->texture().get()];
            if (!t) t = upload(*img.sprite->texture());
        }
        for (const auto& l : s.labels) {
            eng::Rgba8 c = eng::Rgba8::from(l.colour);
            // The label's colour and alpha go into the rendered pixels, which is why frame()
            // copies labels without modulation.
            SDL_Surface* text = TTF_RenderUTF8_Blended(font_, l.text.c_str(), SDL_Color{c.r, c.g, c.b, c.a});
            if (!text) continue;
            SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, text);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            // Centres the text at its own size: text 100x47 in the box {30, 1235, 160, 60} lands
            // at x = 30 + 30 = 60 and y = 1235 + 6.5, cut to 1241.
            labels_.push_back({tex, SDL_Rect{int(l.box.x + (l.box.w - text->w) / 2),
                                             int(l.box.y + (l.box.h - text->h) / 2), text->w, text->h}});
            SDL_FreeSurface(text);
        }
    }
    // Textures go before the renderer that made them, the renderer before the surface it draws
    // into, and the font before SDL_ttf shuts down.
    ~PlainLoop() {
        for (auto& [k, t] : textures_) SDL_DestroyTexture(t);
        for (auto& l : labels_) SDL_DestroyTexture(l.first);
        SDL_DestroyTexture(background_);
        SDL_DestroyTexture(picture_);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
        if (font_) TTF_CloseFont(font_);
        TTF_Quit();
    }
    void frame() {
        const auto& s = scene_;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, background_, nullptr, nullptr);
        SDL_Rect pic = rect(s.pictureRect);
        SDL_RenderCopy(renderer_, picture_, nullptr, &pic);
        for (const auto& img : s.images) {
            SDL_Texture* t = textures_[img.sprite->texture().get()];
            eng::Rgba8 c = eng::Rgba8::from(img.tint);
            // Modulation is state of the texture, not of the draw, and images with different tints
            // share textures, so each image must set its own before copying.
            SDL_SetTextureColorMod(t, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(t, c.a);
            if (img.sprite->hasBorder()) {
                std::array<eng::SliceQuad, 9> quads;
                int n = eng::nineSlice(img.sprite->rect(), img.sprite->border(), img.dst, 1.f, quads);
                const int th = img.sprite->texture()->height();
                for (int i = 0; i < n; ++i) {
                    // Sprite rectangles count y from the bottom, SDL from the top: in a 64-pixel
                    // texture a slice at y = 0, 20 high, is read from 64 - (0 + 20) = 44.
                    SDL_Rect src{int(quads[i].src.x), th - int(quads[i].src.y + quads[i].src.h), int(quads[i].src.w),
                                 int(quads[i].src.h)};
                    SDL_Rect dst = rect(quads[i].dst);
                    SDL_RenderCopy(renderer_, t, &src, &dst);
                }
            } else {
                SDL_Rect dst = rect(img.dst);
                SDL_RenderCopy(renderer_, t, nullptr, &dst);
            }
        }
        for (auto& [tex, dst] : labels_) SDL_RenderCopy(renderer_, tex, nullptr, &dst);
        // SDL may queue draw commands; flushing runs them before frame() returns, so a clock
        // around the call includes the drawing.
        SDL_RenderFlush(renderer_);
    }

private:
    // Held by reference, so the scene must outlive this object.
    const Scene& scene_;
    static SDL_Rect rect(const eng::Rect& r) { return {int(r.x), int(r.y), int(r.w), int(r.h)}; }
    // Reverses the row order, since the engine's row 0 is the bottom one and SDL's is the top,
    // then converts the pixels to the target surface's format. The caller owns the returned
    // texture.
    SDL_Texture* upload(const eng::Texture& t) {
        const size_t stride = size_t(t.width()) * 4;
        std::vector<uint8_t> rows(t.byteSize());
        for (int y = 0; y < t.height(); ++y)
            std::memcpy(&rows[size_t(t.height() - 1 - y) * stride], t.data() + y * stride, stride);
        SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t.width(),
                                             t.height());
        std::vector<uint32_t> px(size_t(t.width()) * t.height());
        SDL_ConvertPixels(t.width(), t.height(), SDL_PIXELFORMAT_ABGR8888, rows.data(), int(stride),
                          SDL_PIXELFORMAT_ARGB8888, px.data(), int(stride));
        SDL_UpdateTexture(tex, nullptr, px.data(), int(stride));
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        return tex;
    }
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    TTF_Font* font_ = nullptr;
    SDL_Texture* background_ = nullptr;
    SDL_Texture* picture_ = nullptr;
    // Keyed by address; the sprites in scene_ keep these textures alive.
    std::map<const eng::Texture*, SDL_Texture*> textures_;
    std::vector<std::pair<SDL_Texture*, SDL_Rect>> labels_;
};

}  // namespace benchscene
