// Pictures and a portrait UI scene shared by the render and PNG benchmarks.
//
// The scene is what a game board or menu draws at 1080x1920: a background, 60 images (letter tiles and
// icons with soft edges, a third of them tinted in a level colour, a third half transparent), 30 text
// labels and one big task picture. Two variants:
//  - Native: every picture drawn at its own pixel size (background 1080x1920, 120x120 tiles, a 700x700
//    picture), the scene of the reference measurement of a plain SDL loop (~10 ms);
//  - Scaled: what a canvas scaled to the screen really asks for: a 540x960 background stretched,
//    tiles drawn at 125x100, the picture at 900x900, and 12 of the 60 images nine-sliced panels.
#pragma once
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace benchscene {

inline const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Photo-like detail: smooth gradients, blobs and fine noise (compresses like a real picture).
inline std::shared_ptr<eng::Texture> photo(int w, int h, unsigned seed) {
    auto t = eng::Texture::create(w, h, "photo");
    uint8_t* d = t->mutableData();
    unsigned s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            const float fx = float(x) / w, fy = float(y) / h;
            const float blob = 0.5f + 0.5f * std::sin(fx * 9.f + std::cos(fy * 7.f) * 2.f) * std::cos(fy * 5.f);
            const int noise = int((s >> 24) & 15) - 8;
            uint8_t* p = d + (size_t(y) * w + x) * 4;
            p[0] = uint8_t(std::clamp(int(255 * fx * blob) + noise, 0, 255));
            p[1] = uint8_t(std::clamp(int(200 * fy + 40 * blob) + noise, 0, 255));
            p[2] = uint8_t(std::clamp(int(180 * (1 - fx) * (1 - blob) + 50) + noise, 0, 255));
            p[3] = 255;
        }
    t->apply();
    return t;
}

// A rounded tile: opaque inside, soft transparent corners.
inline std::shared_ptr<eng::Texture> tile(int size, eng::Rgba8 colour) {
    auto t = eng::Texture::create(size, size, "tile");
    const float r = size * 0.2f, half = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = std::max(0.f, std::abs(x + 0.5f - half) - (half - r));
            float dy = std::max(0.f, std::abs(y + 0.5f - half) - (half - r));
            float cover = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.f, 1.f);
            float shade = 1.f - 0.25f * float(y) / size;
            t->setPixel32(x, y, {uint8_t(colour.r * shade), uint8_t(colour.g * shade), uint8_t(colour.b * shade),
                                 uint8_t(255 * cover)});
        }
    t->apply();
    return t;
}

struct Scene {
    struct Image {
        std::shared_ptr<eng::Sprite> sprite;
        eng::Rect dst;
        eng::Color tint;
    };
    struct Label {
        std::string text;
        eng::Rect box;
        eng::Color colour;
    };
    std::shared_ptr<eng::Sprite> background;
    std::shared_ptr<eng::Sprite> picture;
    eng::Rect pictureRect{90, 300, 900, 900};
    std::vector<Image> images;
    std::vector<Label> labels;
    int labelSize = 40;
};

enum class Variant { Native, Scaled };

inline Scene makeScene(Variant variant = Variant::Scaled) {
    Scene s;
    const bool native = variant == Variant::Native;
    s.background = eng::Sprite::whole(native ? photo(1080, 1920, 3) : photo(540, 960, 3));
    s.picture = eng::Sprite::whole(photo(700, 700, 11));
    if (native) s.pictureRect = {190, 400, 700, 700};
    auto letter = tile(120, {250, 250, 245, 255});
    auto icon = tile(120, {90, 160, 230, 255});
    auto panelTexture = tile(64, {255, 255, 255, 255});
    auto panel = eng::Sprite::create(panelTexture, {0, 0, 64, 64}, {0.5f, 0.5f}, {20, 20, 20, 20}, "panel");
    auto letterSprite = eng::Sprite::whole(letter), iconSprite = eng::Sprite::whole(icon);
    const eng::Color levelColour(0.95f, 0.6f, 0.2f, 1.f);
    // Tiles in a grid of 8 columns below the picture: plain, tinted, half transparent in turn.
    const int tiles = native ? 60 : 48;
    for (int i = 0; i < tiles; ++i) {
        int col = i % 8, row = i / 8;
        eng::Rect dst = native ? eng::Rect{30.f + col * 130, 1130.f + row * 100, 120, 120}
                               : eng::Rect{30.f + col * 130, 1230.f + row * 108, 125, 100};
        eng::Color tint = i % 3 == 0 ? eng::Color::white() : i % 3 == 1 ? levelColour : eng::Color(1, 1, 1, 0.5f);
        s.images.push_back({i % 2 ? letterSprite : iconSprite, dst, tint});
    }
    // 12 nine-sliced panels and buttons: a top bar, side buttons, a bottom bar.
    for (int i = 0; i < (native ? 0 : 12); ++i) {
        eng::Rect dst = i < 4 ? eng::Rect{20.f + i * 265, 40, 245, 110}
                              : i < 8 ? eng::Rect{20.f + (i - 4) * 265, 170, 245, 100}
                                      : eng::Rect{20.f + (i - 8) * 265, 1880 - 140, 245, 130};
        eng::Color tint = i % 2 ? levelColour : eng::Color(0.3f, 0.5f, 0.9f, 0.9f);
        s.images.push_back({panel, dst, tint});
    }
    const char* words[] = {"LEVEL", "Straße", "Größe", "Niño", "Café", "Garçon", "SCORE", "Hint", "Coins",
                           "Menü",  "TIGER",  "zebra", "Apfel", "OCEAN", "Bär",    "GO!",   "Play", "Back",
                           "Über",  "Señor",  "Æsir",  "Hello", "World", "Quiz",   "Word",  "Pixel", "Solve",
                           "Skip",  "Next",   "1250"};
    for (int i = 0; i < 30; ++i) {
        eng::Rect box = i < 12 ? eng::Rect{20.f + (i % 4) * 265, 40.f + (i / 4) * 80, 245, 60}
                               : eng::Rect{30.f + ((i - 12) % 6) * 175, 1235.f + ((i - 12) / 6) * 108, 160, 60};
        s.labels.push_back({words[i], box, i % 2 ? eng::Color::black() : eng::Color(1, 1, 1, 1)});
    }
    return s;
}

inline void draw(eng::Renderer& r, const Scene& s) {
    eng::TextStyle style;
    style.font = kFont;
    style.size = s.labelSize;
    style.alignH = eng::TextAlignH::Center;
    style.alignV = eng::TextAlignV::Middle;
    r.drawSprite(*s.background, {0, 0, 1080, 1920});
    r.drawSprite(*s.picture, s.pictureRect);
    for (const auto& img : s.images) r.drawSprite(*img.sprite, img.dst, img.tint);
    for (const auto& l : s.labels) {
        style.color = l.colour;
        r.drawText(l.text, style, l.box);
    }
}

}  // namespace benchscene
