// Internal to engine/ui: the transform maths behind the layout pass and the rectangle queries.
#pragma once
#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"

namespace eng {
class SceneObject;
class Canvas;
}

namespace eng::ui {

// x' = a x + c y + tx, y' = b x + d y + ty
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& o) const;
    bool inverse(Affine& out) const;
    float xScale() const { return std::sqrt(a * a + b * b); }
    // Translate, then rotate (degrees, counter-clockwise), then scale.
    static Affine trs(Vec2 t, float degrees, Vec2 s);
};

// An object's rectangle (own units, pivot-relative) and the map from own units to world units.
struct Node {
    Rect rect;
    Affine toWorld;
    bool inCanvas = false;
    Canvas* canvas = nullptr;  // the root canvas above, if any
};

// Size of the rectangle of `r` inside a parent rectangle.
Vec2 rectSizeIn(const RectTransform& r, const Rect& parent);
// Where the pivot of `r` sits in its parent's own units.
Vec2 pivotInParent(const RectTransform& r, const Rect& parent);
// The node of `o` below `parent` (nullptr for a scene root).
Node childNode(const Node* parent, const SceneObject& o);
// The node of `obj` computed now up its parent chain.
Node nodeOf(const SceneObject& obj);
Rect screenBounds(const Node& n);
// Writes the computed fields of `o`'s RectTransform.
void store(SceneObject& o, const Node& n);

}  // namespace eng::ui
