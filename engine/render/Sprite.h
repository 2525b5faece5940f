// A sprite: a rectangle of a texture, with a pivot and an optional nine-slice border.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace eng {

// Nine-slice border widths in texture pixels, measured inwards from the sprite rectangle's edges.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool isZero() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
    constexpr bool operator==(const SpriteBorder&) const = default;
};

class Sprite {
public:
    Sprite() = default;
    // `rect` in texture pixels, (x, y) its bottom-left corner (texture pixel space is y-up, see
    // Texture.h); `pivot` in 0..1 of the rectangle, (0, 0) bottom-left.
    Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot = {0.5f, 0.5f}, SpriteBorder border = {},
           std::string name = {});

    // The whole texture, pivot at the centre, named after the texture.
    static std::shared_ptr<Sprite> whole(std::shared_ptr<Texture> texture);
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot = {0.5f, 0.5f},
                                          SpriteBorder border = {}, std::string name = {});

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }
    const SpriteBorder& border() const { return border_; }
    bool hasBorder() const { return !border_.isZero(); }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // Size of the rectangle in texture pixels.
    Vec2 size() const { return rect_.size(); }

private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vec2 pivot_{0.5f, 0.5f};
    SpriteBorder border_;
    std::string name_;
};

// One piece of a nine-sliced draw: `src` in texture pixels (y-up, like Sprite::rect), `dst` in
// screen pixels (top-left origin, y down).
struct SliceQuad {
    Rect src;
    Rect dst;
};

// Cuts a sprite rectangle `src` with `border` into up to nine pieces drawn into `dst` (screen pixels,
// top-left origin): corners keep their size times `borderScale` (screen pixels per texture pixel of
// the border), edges stretch along one axis, the centre along both. When `dst` is narrower or lower
// than the two scaled borders together, those borders shrink in proportion so they meet in the
// middle (and when the borders cover the whole sprite, leaving no centre to stretch, they stretch in
// proportion to fill `dst`). Pieces of zero size are left out; the pieces always tile `dst`. Returns the number of pieces written to `out`.
int nineSlice(const Rect& src, const SpriteBorder& border, const Rect& dst, float borderScale,
              std::array<SliceQuad, 9>& out);

// The largest rectangle of `aspect` (width / height) centred inside `dst`.
Rect fitAspect(const Rect& dst, float aspect);

}  // namespace eng
