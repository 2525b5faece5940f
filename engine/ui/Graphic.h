// Something the UI pass draws: images, text labels, particle systems.
//
// The UI pass walks every canvas (in sorting order) in hierarchy order and calls `draw` on each
// active graphic, after the layout pass has filled the object's RectTransform (screenRect in
// pixels, top-left origin). Pointer raycasts ask `hitTest` of graphics with `raycastTarget` on.
#pragma once
#include <optional>

#include "engine/core/Component.h"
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

    void reflect(FieldVisitor& f) override {
        Component::reflect(f);
        f.field("color", color);
        f.field("raycastTarget", raycastTarget);
    }

    virtual void draw(Renderer& renderer, const DrawContext& ctx) = 0;
    // True when a pointer at `screenPoint` (pixels) hits this graphic.
    virtual bool hitTest(Vec2 screenPoint) const;
};

}  // namespace eng
