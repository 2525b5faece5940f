/*
 * Finds the box colliders under a world point and maps boxes between their own units and the
 * world. Bounds go out through the object's drawn transform by way of screen pixels, and
 * overlapPoint takes the point back the same way, so both follow its scale and rotation. Queries
 * walk the object tree from the world root and then reverse the hits.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Layout.h"

namespace eng {

ENG_REGISTER_COMPONENT(BoxCollider2D);

void BoxCollider2D::reflect(FieldVisitor& f) {
    Component::reflect(f);
    f.field("size", size);
    f.field("offset", offset);
    f.field("fitRect", fitRect);
}

Vec2 BoxCollider2D::effectiveSize() const {
    if (fitRect && object()) return ui::localRect(*object()).size();
    return size;
}

Vec2 BoxCollider2D::worldPoint(Vec2 local) const {
    if (!object()) return offset + local;
    // Through the object's full transform (scale on both axes and rotation), as drawn.
    return Screen::screenToWorld(ui::localPointToScreen(*object(), offset + local));
}

Rect BoxCollider2D::worldBounds() const {
    Vec2 h = effectiveSize() * 0.5f;
    // Under rotation any corner may be the outermost one, so all four are converted before taking
    // the extremes.
    Vec2 c[4] = {worldPoint({-h.x, -h.y}), worldPoint({h.x, -h.y}), worldPoint({h.x, h.y}), worldPoint({-h.x, h.y})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool BoxCollider2D::overlapPoint(Vec2 world) const {
    if (!object()) return false;
    // Exact under rotation: the point is taken back into the collider's own units.
    Vec2 local;
    if (!ui::screenPointToLocalPoint(*object(), Screen::worldToScreen(world), local)) return false;
    Vec2 h = effectiveSize() * 0.5f;
    Vec2 d = local - offset;
    // Edges count as inside: with size 1 and no offset, a local x of 0.5 is still a hit.
    return d.x >= -h.x && d.x <= h.x && d.y >= -h.y && d.y <= h.y;
}

namespace Physics2D {
namespace {
void collect(SceneObject& o, Vec2 p, int mask, std::vector<Collider2D*>& out) {
    // An inactive object cuts off its whole subtree. The world root is let through whatever its
    // state, but its own colliders are not tested.
    if (!o.activeInHierarchy() && !o.isWorldRoot()) return;
    // The range check keeps the shift defined for an int; kAllLayers skips it and accepts any
    // layer number.
    bool inMask = mask == kAllLayers || (o.layer >= 0 && o.layer < 32 && (mask & (1 << o.layer)));
    if (inMask && !o.isWorldRoot())
        for (Collider2D* c : o.getComponents<Collider2D>())
            if (c->enabled() && c->overlapPoint(p)) out.push_back(c);
    // Children are visited even when their parent's layer is outside the mask.
    for (auto& ch : o.children()) collect(*ch, p, mask, out);
}
}  // namespace

std::vector<Collider2D*> overlapPointAll(Vec2 world, int layerMask) {
    std::vector<Collider2D*> out;
    collect(World::get().root(), world, layerMask, out);
    // The walk lists a parent before its children and earlier siblings first, so reversing puts
    // the topmost hit in front.
    std::reverse(out.begin(), out.end());
    return out;
}

Collider2D* overlapPoint(Vec2 world, int layerMask) {
    auto all = overlapPointAll(world, layerMask);
    return all.empty() ? nullptr : all.front();
}
}  // namespace Physics2D

}  // namespace eng
