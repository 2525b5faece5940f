#include "engine/render/Sprite.h"

namespace eng {

Sprite::Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, SpriteBorder border, std::string name)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot), border_(border), name_(std::move(name)) {}

std::shared_ptr<Sprite> Sprite::whole(std::shared_ptr<Texture> texture) {
    Rect r{};
    std::string name;
    if (texture) {
        r = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
        name = texture->name();
    }
    return std::make_shared<Sprite>(std::move(texture), r, Vec2{0.5f, 0.5f}, SpriteBorder{}, std::move(name));
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, SpriteBorder border,
                                       std::string name) {
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, border, std::move(name));
}

namespace {

// Splits one axis into up to three spans. `lo` and `hi` are the border widths in texture pixels at
// the low and high end of the source span; destination widths are scaled and, when they do not fit,
// shrunk in proportion.
struct Axis {
    float src[4];
    float dst[4];
};

Axis splitAxis(float srcPos, float srcLen, float lo, float hi, float dstPos, float dstLen, float scale) {
    lo = std::clamp(lo, 0.f, srcLen);
    hi = std::clamp(hi, 0.f, srcLen - lo);
    float dlo = lo * scale, dhi = hi * scale;
    const bool noCentre = srcLen - lo - hi <= 0;
    if ((dlo + dhi > dstLen || noCentre) && dlo + dhi > 0) {
        // Shrink to meet when they do not fit; with no source centre to stretch, grow to meet too.
        float k = dstLen / (dlo + dhi);
        dlo *= k;
        dhi *= k;
    }
    return {{srcPos, srcPos + lo, srcPos + srcLen - hi, srcPos + srcLen},
            {dstPos, dstPos + dlo, dstPos + dstLen - dhi, dstPos + dstLen}};
}

}  // namespace

int nineSlice(const Rect& src, const SpriteBorder& border, const Rect& dst, float borderScale,
              std::array<SliceQuad, 9>& out) {
    const Axis ax = splitAxis(src.x, src.w, border.left, border.right, dst.x, dst.w, borderScale);
    // Texture y grows upwards and screen y downwards: the sprite's top border lands at the top of dst,
    // so the source's high end pairs with the destination's low end.
    const Axis ay = splitAxis(src.y, src.h, border.bottom, border.top, 0, dst.h, borderScale);
    int n = 0;
    for (int j = 0; j < 3; ++j) {
        float sy0 = ay.src[j], sy1 = ay.src[j + 1];
        // Destination row j counted from the bottom of dst.
        float dBottom = ay.dst[j], dTop = ay.dst[j + 1];
        for (int i = 0; i < 3; ++i) {
            float sx0 = ax.src[i], sx1 = ax.src[i + 1];
            float dx0 = ax.dst[i], dx1 = ax.dst[i + 1];
            if (sx1 - sx0 <= 0 || sy1 - sy0 <= 0 || dx1 - dx0 <= 0 || dTop - dBottom <= 0) continue;
            out[n++] = {{sx0, sy0, sx1 - sx0, sy1 - sy0},
                        {dx0, dst.y + dst.h - dTop, dx1 - dx0, dTop - dBottom}};
        }
    }
    return n;
}

Rect fitAspect(const Rect& dst, float aspect) {
    if (aspect <= 0 || dst.w <= 0 || dst.h <= 0) return dst;
    float w = dst.w, h = dst.w / aspect;
    if (h > dst.h) {
        h = dst.h;
        w = dst.h * aspect;
    }
    return {dst.x + (dst.w - w) * 0.5f, dst.y + (dst.h - h) * 0.5f, w, h};
}

}  // namespace eng
