/*
 * Draws a sprite, or a flat colour when there is no usable texture, into the object's screen
 * rectangle. For objects turned by quarter turns it draws from a copy of the sprite whose pixels
 * are already turned, and keeps the latest copy until the sprite, its texture or the turn changes.
 * The opacity test mirrors the flat fill in draw, so the two must change together: a wrong yes
 * would drop drawing that still shows.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Registry.h"

namespace eng {

ENG_REGISTER_COMPONENT(Image);
// Looked for on every object by every layout and render pass.
ENG_COMPONENT_KIND(Graphic);
ENG_COMPONENT_KIND(Image);

namespace {
// These names are what reflect writes and compares, so a new kind needs adding in both places.
const char* kindName(const std::shared_ptr<Material>& m) {
    if (!m) return "";
    switch (m->kind()) {
        case MaterialKind::Plain: return "Plain";
        case MaterialKind::PixelCells: return "PixelCells";
        case MaterialKind::AlphaMask: return "AlphaMask";
    }
    return "";
}
// Quarter turns (0..3, counter-clockwise) of the object's total rotation; 0 for other angles.
int quarterTurnsOf(const SceneObject& o) {
    float total = 0;
    // Rotations add up along the parents: 45 on the object and 45 on its parent make one quarter
    // turn.
    for (const SceneObject* p = &o; p && !p->isWorldRoot(); p = p->parent()) total += p->rect.rotation;
    if (total == 0) return 0;
    float k = std::round(total / 90.f);
    // Half a degree of slack: 90.3 counts as one turn, while 91 gives 0 and the sprite is drawn
    // unturned.
    if (std::fabs(total - k * 90.f) > 0.5f) return 0;
    // The remainder of a negative number is negative in C++: -90 gives k = -1, and adding 4 makes
    // it 3.
    return ((int(k) % 4) + 4) % 4;
}

// The borders must turn with the pixels, or slicing would cut at the wrong edges. One
// counter-clockwise turn takes the old top to the left, left to the bottom, bottom to the right
// and right to the top.
SpriteBorder turnBorder(const SpriteBorder& b, int k) {
    switch (k) {
        case 1: return {b.top, b.left, b.bottom, b.right};
        case 2: return {b.right, b.top, b.left, b.bottom};
        case 3: return {b.bottom, b.right, b.top, b.left};
    }
    return b;
}
}  // namespace

// Needs a sprite with a texture and k from 1 to 3. The image owns the result, and the next rebuild
// replaces it, so callers should not keep the pointer.
const Sprite* Image::turnedSprite(int k) {
    const auto& tex = sprite->texture();
    // The texture's id and version are part of the key, so the copy is rebuilt when either changes
    // even though the sprite is the same.
    if (turned_ && turnedFrom_.lock() == sprite && turnedTexture_ == tex->id() && turnedVersion_ == tex->version() &&
        turnedQuarters_ == k)
        return turned_.get();
    Rect sr = sprite->rect();
    auto src = tex->copyRegion({int(std::lround(sr.x)), int(std::lround(sr.y)), int(std::lround(sr.w)),
                                int(std::lround(sr.h))});
    const int w = src->width(), h = src->height();
    // Odd turns swap width and height.
    auto out = Texture::create(k % 2 ? h : w, k % 2 ? w : h, tex->name());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba8 p = src->getPixel32(x, y);
            // For a source 3 wide and 2 high, k = 1 sends (0, 0) to (1, 0) and (2, 1) to (0, 2),
            // while k = 3 sends (0, 0) to (0, 2).
            if (k == 1) out->setPixel32(h - 1 - y, x, p);
            else if (k == 2) out->setPixel32(w - 1 - x, h - 1 - y, p);
            else out->setPixel32(y, w - 1 - x, p);
        }
    out->apply();
    turned_ = Sprite::create(out, {0, 0, float(out->width()), float(out->height())}, {0.5f, 0.5f},
                             turnBorder(sprite->border(), k), sprite->name());
    turnedFrom_ = sprite;
    turnedTexture_ = tex->id();
    turnedVersion_ = tex->version();
    turnedQuarters_ = k;
    return turned_.get();
}

void Image::reflect(FieldVisitor& f) {
    Graphic::reflect(f);
    f.field("sprite", sprite);
    // The material travels by its kind: the same visitor reads templates and writes dumps, so a
    // changed name after the visit means a template asked for a material.
    const std::string before = kindName(material);
    std::string kind = before;
    f.field("material", kind);
    // An unchanged name keeps the present material object instead of making a new one. An unknown
    // name is logged and also keeps it.
    if (kind != before) {
        if (kind.empty()) material = nullptr;
        else if (kind == "Plain") material = Material::create(MaterialKind::Plain);
        else if (kind == "PixelCells") material = Material::create(MaterialKind::PixelCells);
        else if (kind == "AlphaMask") material = Material::create(MaterialKind::AlphaMask);
        else log::warning("Image: unknown material \"" + kind + "\" (expected PixelCells, AlphaMask or empty)");
    }
    f.field("imageType", imageType);
    f.field("preserveAspect", preserveAspect);
    f.field("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
}

void Image::draw(Renderer& renderer, const DrawContext& ctx) {
    const SceneObject* o = object();
    if (!o) return;
    const Rect dst = o->rect.screenRect;
    if (dst.w <= 0 || dst.h <= 0) return;
    const Color c = drawColor(ctx);
    if (c.a <= 0) return;
    if (!sprite || !sprite->texture() || sprite->texture()->empty()) {
        // The fill ignores material, image type and aspect; coversOpaquely relies on this.
        renderer.fillRect(dst, c);
        return;
    }
    const Material* m = material.get();
    const Sprite* sp = sprite.get();
    if (int k = quarterTurnsOf(*o)) sp = turnedSprite(k);
    if (sp->hasBorder() && imageType == Type::Simple && (!m || m->kind() == MaterialKind::Plain)) {
        // The renderer slices every bordered sprite; a simple image stretches the rectangle instead.
        Rect sr = sp->rect();
        PixelRect src{int(std::lround(sr.x)), int(std::lround(sr.y)), int(std::lround(sr.w)), int(std::lround(sr.h))};
        // The ratio is that of the turned sprite: 200 by 100 turned once gives 0.5. The height
        // check guards the division.
        Rect d = preserveAspect && sr.h > 0 ? fitAspect(dst, sr.w / sr.h) : dst;
        renderer.drawTexture(*sp->texture(), src, d, c);
        return;
    }
    // A multiplier of zero or less counts as 1. At 2 pixels per unit, a multiplier of 4 passes
    // 0.5.
    renderer.drawSprite(*sp, dst, c, m, preserveAspect, ctx.pixelsPerUnit / (pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.f));
}

bool Image::coversOpaquely(const Rect& screen, const DrawContext& ctx) const {
    const SceneObject* o = object();
    // A texture may have see-through pixels, so only the flat fill can claim to cover.
    if (!o || (sprite && sprite->texture() && !sprite->texture()->empty())) return false;
    if (Color::toByte(drawColor(ctx).a) != 255) return false;
    // The fill is the rectangle's screen bounds (turned or not), rounded to whole pixels, and clipped.
    Rect r = o->rect.screenRect;
    if (ctx.clip) {
        const Rect& c = *ctx.clip;
        const float x0 = std::max(r.x, c.x), y0 = std::max(r.y, c.y);
        // A clip beside the image gives a negative size: an image over 0..100 and a clip over
        // 150..200 give x 150 and width -50, which fails the edge tests below.
        r = {x0, y0, std::min(r.x + r.w, c.x + c.w) - x0, std::min(r.y + r.h, c.y + c.h) - y0};
    }
    // Edges are rounded, not sizes: x 0.4 with width 99.2 ends at 99.6, so it covers 0..100,
    // though the width alone would round to 99.
    return std::lround(r.x) <= std::lround(screen.x) && std::lround(r.y) <= std::lround(screen.y) &&
           std::lround(r.x + r.w) >= std::lround(screen.x + screen.w) &&
           std::lround(r.y + r.h) >= std::lround(screen.y + screen.h);
}

void Image::setNativeSize() {
    // Without a sprite the present size stays, rather than taking the default that preferredSize
    // returns.
    if (!sprite) return;
    if (SceneObject* o = object()) o->rect.sizeDelta = preferredSize();
}

Vec2 Image::preferredSize() const {
    return sprite ? sprite->size() : Vec2{};
}

}  // namespace eng
