// 2D box colliders and the point query over them.
//
// A BoxCollider2D is a rectangle centred on its object's pivot (plus `offset`), axis-aligned, in the
// object's own units — the units of its RectTransform's size: canvas units for an object in a
// canvas, world units for a world object — so a collider sized like a picture's rectangle covers the
// picture at any screen size. It is turned into world units with the object's world position and
// scale (engine/ui/Layout.h), computed at the time of the query from the authored rectangles, so it
// is right even before this frame's layout pass. Scale and rotation of the object apply as drawn.
//
// With `fitRect` on, the size is the object's rectangle size and `size` is ignored.
//
// Physics2D::OverlapPoint returns the topmost enabled collider of an active object that contains
// a world point and whose object's layer is in the mask (bit `1 << layer`; -1: every layer).
// "Topmost" is drawing order: a later object in hierarchy order (a child after its parent, a later
// sibling after an earlier one) lies on top; canvases are not sorted.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Collider2D : public Component {
public:
    // The collider's bounds in world units (x, y: the lower-left corner).
    virtual Rect worldBounds() const = 0;
    virtual bool overlapPoint(Vec2 world) const { return worldBounds().contains(world); }
};

class BoxCollider2D : public Collider2D {
    ENG_COMPONENT(BoxCollider2D)
public:
    Vec2 size{1, 1};    // own units
    Vec2 offset{0, 0};  // own units, from the object's pivot
    bool fitRect = false;

    void reflect(FieldVisitor& f) override;

    // `size`, or the object's rectangle size with `fitRect`.
    Vec2 effectiveSize() const;
    // Axis-aligned bounds of the (possibly rotated) box.
    Rect worldBounds() const override;
    bool overlapPoint(Vec2 world) const override;
    // World position of a point given in the collider's own units relative to its centre: the
    // lower-left corner is worldPoint({-w/2, -h/2}).
    Vec2 worldPoint(Vec2 local) const;
};

namespace Physics2D {
constexpr int kAllLayers = -1;
constexpr int kDefaultLayerMask = 1;  // layer 0
// Topmost collider containing `world`, or nullptr.
Collider2D* overlapPoint(Vec2 world, int layerMask = kAllLayers);
// Every such collider, topmost first.
std::vector<Collider2D*> overlapPointAll(Vec2 world, int layerMask = kAllLayers);
}  // namespace Physics2D

}  // namespace eng
