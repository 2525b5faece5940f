#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Registry.h"

namespace eng {

ENG_REGISTER_COMPONENT(Image);

namespace {
const char* kindName(const std::shared_ptr<Material>& m) {
    if (!m) return "";
    switch (m->kind()) {
        case MaterialKind::Plain: return "Plain";
        case MaterialKind::PixelCells: return "PixelCells";
        case MaterialKind::AlphaMask: return "AlphaMask";
    }
    return "";
}
}  // namespace

void Image::reflect(FieldVisitor& f) {
    Graphic::reflect(f);
    f.field("sprite", sprite);
    // The material travels by its kind: the same visitor reads templates and writes dumps, so a
    // changed name after the visit means a template asked for a material.
    const std::string before = kindName(material);
    std::string kind = before;
    f.field("material", kind);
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
        renderer.fillRect(dst, c);
        return;
    }
    const Material* m = material.get();
    if (sprite->hasBorder() && imageType == Type::Simple && (!m || m->kind() == MaterialKind::Plain)) {
        // The renderer slices every bordered sprite; a simple image stretches the rectangle instead.
        Rect sr = sprite->rect();
        PixelRect src{int(std::lround(sr.x)), int(std::lround(sr.y)), int(std::lround(sr.w)), int(std::lround(sr.h))};
        Rect d = preserveAspect && sr.h > 0 ? fitAspect(dst, sr.w / sr.h) : dst;
        renderer.drawTexture(*sprite->texture(), src, d, c);
        return;
    }
    renderer.drawSprite(*sprite, dst, c, m, preserveAspect, ctx.pixelsPerUnit / (pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.f));
}

void Image::setNativeSize() {
    if (!sprite) return;
    if (SceneObject* o = object()) o->rect.sizeDelta = preferredSize();
}

Vec2 Image::preferredSize() const {
    return sprite ? sprite->size() : Vec2{};
}

}  // namespace eng
