// Something the UI pass draws: images, text labels, particle systems.
//
// The UI pass walks every canvas (in sorting order) in hierarchy order and calls `draw` on each
// active graphic, after the layout pass has filled the object's RectTransform (screenRect in
// pixels, top-left origin). Pointer raycasts ask `hitTest` of graphics with `raycastTarget` on.
#pragma once
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"  // Component::getComponent<T> is defined there
#include "engine/core/Math.h"

namespace eng {

class Renderer;

struct DrawContext {
    float alpha = 1;            // inherited opacity multiplier (canvas groups, fades)
    float pixelsPerUnit = 1;    // screen pixels per canvas unit of the enclosing canvas
    std::optional<Rect> clip;   // screen-pixel clip rectangle (scroll lists, masks)
};

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    // Multiplier on top of `color` set by controls (a button's colour transition); never authored,
    // so game code that sets `color` and a button that tints the same graphic do not fight.
    Color stateTint = Color::white();

    void reflect(FieldVisitor& f) override {
        Component::reflect(f);
        f.field("color", color);
        f.field("raycastTarget", raycastTarget);
    }

    virtual void draw(Renderer& renderer, const DrawContext& ctx) = 0;
    // True when `draw` with `ctx` paints every pixel of `screen` (pixels, top-left origin) with an
    // opaque colour, so that nothing drawn before it shows; the UI pass then leaves those draws out.
    // The default claims nothing.
    virtual bool coversOpaquely(const Rect& screen, const DrawContext& ctx) const {
        (void)screen;
        (void)ctx;
        return false;
    }
    // True when a pointer at `screenPoint` (pixels) hits this graphic. The default tests the
    // object's laid-out screenRect.
    virtual bool hitTest(Vec2 screenPoint) const;

    // `color` times `stateTint`, with the alpha also multiplied by `ctx.alpha`: what to draw with.
    Color drawColor(const DrawContext& ctx) const {
        Color c = color * stateTint;
        c.a *= ctx.alpha;
        return c;
    }
};

}  // namespace eng
