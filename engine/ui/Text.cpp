#include "engine/ui/Text.h"

#include <cmath>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Layout.h"

namespace eng {

ENG_REGISTER_COMPONENT(Text);
ENG_COMPONENT_KIND(Text);  // looked for by every layout pass

namespace {
// Measuring happens in the layout pass, where no renderer is at hand; one shared layout engine does it.
TextRenderer& measurer() {
    static TextRenderer r;
    return r;
}

int toPixels(float units, float ppu) { return std::max(1, int(std::lround(units * ppu))); }
}  // namespace

Text::Text() { color = Color::bytes(50, 50, 50); }

void Text::reflect(FieldVisitor& f) {
    Graphic::reflect(f);
    f.field("text", text);
    f.field("font", font);
    f.field("fontSize", fontSize);
    f.field("bestFit", bestFit);
    f.field("minSize", minSize);
    f.field("maxSize", maxSize);
    f.field("alignment", alignment);
    f.field("lineSpacing", lineSpacing);
    f.field("wrap", wrap);
}

const std::string& Text::fontPath() const {
    if (resolved_ && resolvedFor_ == font) return resolvedPath_;
    resolved_ = true;
    resolvedFor_ = font;
    resolvedPath_.clear();
    if (font.empty()) return resolvedPath_;
    if (auto file = resources::findFile(font, {".ttf", ".otf", ".TTF", ".OTF"})) {
        resolvedPath_ = *file;
    } else {
        static std::set<std::string> reported;
        if (reported.insert(font).second)
            log::warning("Text: no font \"" + font + "\" in the resources; using the default font");
    }
    return resolvedPath_;
}

TextStyle Text::styleFor(float ppu) const {
    TextStyle s;
    s.font = fontPath();
    s.size = toPixels(float(fontSize), ppu);
    s.color = color;
    int a = std::clamp(static_cast<int>(alignment), 0, 8);
    s.alignH = static_cast<TextAlignH>(a % 3);
    s.alignV = static_cast<TextAlignV>(a / 3);
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    s.bestFit = bestFit;
    s.minSize = toPixels(float(minSize), ppu);
    s.maxSize = std::max(s.minSize, toPixels(float(maxSize), ppu));
    return s;
}

namespace {
// The scale the object and its parents put on it (x axis), or 0 when it is not a plain uniform scale
// (turned, or squeezed more along one axis).
float scaleAbove(const SceneObject& o) {
    float s = 1;
    for (const SceneObject* p = &o; p && !p->isWorldRoot(); p = p->parent()) {
        const Vec2 k = p->rect.localScale;
        if (p->rect.rotation != 0 || std::fabs(k.x - k.y) > 1e-4f * std::fabs(k.x)) return 0;
        s *= k.x;
    }
    return s;
}
}  // namespace

void Text::draw(Renderer& renderer, const DrawContext& ctx) {
    const SceneObject* o = object();
    if (!o || text.empty()) return;
    const Rect box = o->rect.screenRect;
    if (box.w <= 0 || box.h <= 0) return;
    TextStyle s = styleFor(ctx.pixelsPerUnit);
    s.color = drawColor(ctx);
    if (s.color.a <= 0) return;
    const SizeKey size{s.size, s.minSize, s.maxSize, std::lround(box.w), std::lround(box.h)};
    const bool first = steadyFrames_ < 0;
    steadyFrames_ = !first && size == lastSize_ ? std::min(steadyFrames_ + 1, 2) : 0;
    lastSize_ = size;
    const float scale = scaleAbove(*o);
    if (first || steadyFrames_ >= 2 || scale == 1 || !(scale > 0.05f) || renderer.text().hasGlyphs(text, s, box)) {
        renderer.drawText(text, s, box);
        return;
    }
    // Changing size under a scale, to a size not rendered yet: the label of the unscaled size, scaled.
    TextStyle unscaled = styleFor(ctx.pixelsPerUnit / scale);
    unscaled.color = s.color;
    renderer.drawText(text, unscaled, Rect{box.x, box.y, box.w / scale, box.h / scale}, scale);
}

Vec2 Text::preferredSize() const {
    if (text.empty()) return {};
    TextStyle s = styleFor(1);
    s.bestFit = false;
    Vec2 unwrapped = measurer().measure(text, s, 0);
    if (!wrap || !object()) return unwrapped;
    float width = ui::localRect(*object()).w;
    if (width <= 0) return unwrapped;
    return {unwrapped.x, measurer().measure(text, s, width).y};
}

}  // namespace eng
