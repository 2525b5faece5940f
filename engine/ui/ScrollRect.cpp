/*
 * Moves a content object behind a masked view by writing its anchoredPosition. The drag handlers
 * place it relative to positions saved when the drag began; update() measures the speed meanwhile
 * and, once the drag ends, carries the content on by inertia, springs it back or clamps it. Both
 * rely on calculateOffset(), which takes the boxes from bounds(), in the view's own units, and
 * returns the shift that closes a gap at an edge. Normalized positions are derived from the same
 * boxes.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"

namespace eng {

ENG_REGISTER_COMPONENT(ScrollRect);

namespace {

float& at(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

// Resistance of an elastic list pulled `over` units past its edge in a view `viewSize` long.
float rubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    // The result grows ever more slowly and stays below viewSize: 100 units over in a view of 550
    // give k = 1 - 1 / 1.1, about 0.091, so 50 units.
    float k = 1 - 1 / ((std::fabs(over) * 0.55f / viewSize) + 1);
    return k * viewSize * (over < 0 ? -1.f : 1.f);
}

// Critically damped spring towards `target`; `velocity` is carried between calls.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // A step that would pass the target ends exactly on it with zero velocity, so a long frame
    // cannot throw the content out on the other side.
    if ((originalTarget - current > 0) == (out > originalTarget)) {
        out = originalTarget;
        velocity = dt > 0 ? (out - originalTarget) / dt : 0;
    }
    return out;
}

}  // namespace

void ScrollRect::reflect(FieldVisitor& f) {
    Component::reflect(f);
    f.field("content", content);
    f.field("viewport", viewport);
    f.field("horizontal", horizontal);
    f.field("vertical", vertical);
    f.field("movementType", movementType);
    f.field("elasticity", elasticity);
    f.field("inertia", inertia);
    f.field("decelerationRate", decelerationRate);
}

SceneObject* ScrollRect::viewObject() const {
    if (SceneObject* v = viewport.get()) return v;
    return object();
}

void ScrollRect::start() {
    SceneObject* view = viewObject();
    // Without a viewport the mask goes on the scroll object itself.
    if (view && !view->getComponent<RectMask>()) view->addComponent<RectMask>();
}

bool ScrollRect::bounds(Bounds& view, Bounds& cb) const {
    SceneObject* c = content.get();
    SceneObject* v = viewObject();
    if (!c || !v) return false;
    Rect vr = ui::localRect(*v);
    view = {vr.min(), vr.max()};
    Rect r = ui::rectInSpaceOf(*c, *v);
    Vec2 size = r.size(), center = r.center();
    // Content smaller than the view behaves as if it were as large, held where its pivot says.
    const Vec2 pivot = c->rect.pivot;
    // Growing the box must not move the edge the pivot sits on. With a view 400 high, content 100
    // high and pivot.y 1, the excess is 300: the centre drops by 150 and the half height grows
    // from 50 to 200, so the max edge stays put.
    Vec2 excess = view.size() - size;
    if (excess.x > 0) {
        center.x -= excess.x * (pivot.x - 0.5f);
        size.x = view.size().x;
    }
    if (excess.y > 0) {
        center.y -= excess.y * (pivot.y - 0.5f);
        size.y = view.size().y;
    }
    cb = {center - size * 0.5f, center + size * 0.5f};
    return true;
}

Vec2 ScrollRect::calculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds view, cb;
    if (!bounds(view, cb)) return offset;
    // `delta` is a move not made yet, so callers can test a position before writing it. For a view
    // of 0 to 100 and content of 0 to 300, a delta of 20 opens a gap at the min edge and yields
    // -20. bounds() never returns a box smaller than the view, so at most one edge per axis has a
    // gap.
    Vec2 mn = cb.min + delta, mx = cb.max + delta;
    if (horizontal) {
        float maxOffset = view.max.x - mx.x, minOffset = view.min.x - mn.x;
        if (minOffset < -0.001f) offset.x = minOffset;
        else if (maxOffset > 0.001f) offset.x = maxOffset;
    }
    if (vertical) {
        float maxOffset = view.max.y - mx.y, minOffset = view.min.y - mn.y;
        if (maxOffset > 0.001f) offset.y = maxOffset;
        else if (minOffset < -0.001f) offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::setContentPosition(Vec2 p) {
    SceneObject* c = content.get();
    if (!c) return;
    Vec2 cur = c->rect.anchoredPosition;
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    // Listeners hear only of real changes; a drag along a locked axis alone ends here.
    if (p == cur) return;
    c->rect.anchoredPosition = p;
    onValueChanged.raise(normalizedPosition());
}

Vec2 ScrollRect::normalizedPosition() const {
    Bounds view, cb;
    if (!bounds(view, cb)) return {};
    Vec2 out;
    for (int axis = 0; axis < 2; ++axis) {
        float vmin = axis == 0 ? view.min.x : view.min.y;
        float cmin = axis == 0 ? cb.min.x : cb.min.y;
        float hidden = (axis == 0 ? cb.size().x - view.size().x : cb.size().y - view.size().y);
        // 0 means the min edges meet, 1 the max edges: a view from 0 to 100 over content from -50
        // to 250 hides 200 and gives 50 / 200 = 0.25. Content pulled past an edge gives values
        // outside 0 to 1. With nothing hidden the division is avoided and the result is 0 or 1.
        at(out, axis) = hidden <= 0.001f ? (vmin > cmin ? 1.f : 0.f) : (vmin - cmin) / hidden;
    }
    return out;
}

void ScrollRect::setNormalizedPosition(Vec2 p) {
    setHorizontalNormalizedPosition(p.x);
    setVerticalNormalizedPosition(p.y);
}

namespace {
// Inverse of normalizedPosition() for one axis: value 0.25 with 200 hidden puts the content's min
// edge 50 below the view's. It writes the position directly, so it also moves an axis the user
// cannot scroll, and `value` is not clamped. Callers must have had true from bounds(), which
// guarantees that `c` is not null.
void setNormalized(ScrollRect& s, SceneObject* c, int axis, float value, Vec2 viewMin, Vec2 viewSize, Vec2 cMin,
                   Vec2 cSize) {
    float hidden = axis == 0 ? cSize.x - viewSize.x : cSize.y - viewSize.y;
    float wantMin = (axis == 0 ? viewMin.x : viewMin.y) - value * hidden;
    float shift = wantMin - (axis == 0 ? cMin.x : cMin.y);
    if (std::fabs(shift) < 0.01f) return;
    (axis == 0 ? c->rect.anchoredPosition.x : c->rect.anchoredPosition.y) += shift;
    s.stopMovement();
    s.onValueChanged.raise(s.normalizedPosition());
}
}  // namespace

void ScrollRect::setVerticalNormalizedPosition(float y) {
    Bounds view, cb;
    if (!bounds(view, cb)) return;
    setNormalized(*this, content.get(), 1, y, view.min, view.size(), cb.min, cb.size());
}

void ScrollRect::setHorizontalNormalizedPosition(float x) {
    Bounds view, cb;
    if (!bounds(view, cb)) return;
    setNormalized(*this, content.get(), 0, x, view.min, view.size(), cb.min, cb.size());
}

// Pressing halts a gliding list even if no drag follows; content beyond an elastic edge is still
// pulled back by update().
void ScrollRect::onInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::onBeginDrag(PointerEventData& e) {
    SceneObject* c = content.get();
    SceneObject* v = viewObject();
    if (!c || !v || !isActiveAndEnabled()) return;
    // If the point cannot be converted, dragging_ is not set and onDrag() ignores the moves that
    // follow.
    if (!ui::screenPointToLocalPoint(*v, e.position, pointerStartLocal_)) return;
    contentStart_ = c->rect.anchoredPosition;
    dragging_ = true;
}

void ScrollRect::onDrag(PointerEventData& e) {
    SceneObject* c = content.get();
    SceneObject* v = viewObject();
    if (!dragging_ || !c || !v || !isActiveAndEnabled()) return;
    Vec2 local;
    if (!ui::screenPointToLocalPoint(*v, e.position, local)) return;
    Vec2 position = contentStart_ + (local - pointerStartLocal_);
    // bounds() measures the content where it is now, so the delta is taken from the current
    // position, not from contentStart_.
    Vec2 offset = calculateOffset(position - c->rect.anchoredPosition);
    position += offset;
    if (movementType == MovementType::Elastic) {
        Rect vr = ui::localRect(*v);
        // `position` is at the edge by now; subtracting the damped pull lets it out again. Pulled
        // 100 past the min edge of a 550 wide view, offset is -100 and the content rests 50 past
        // the edge.
        if (offset.x != 0) position.x -= rubberDelta(offset.x, vr.w);
        if (offset.y != 0) position.y -= rubberDelta(offset.y, vr.h);
    }
    setContentPosition(position);
}

void ScrollRect::onEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::update() {
    SceneObject* c = content.get();
    if (!c) return;
    // Unscaled time keeps the list moving while game time is slowed or paused.
    const float dt = Time::unscaledDeltaTime;
    if (dt <= 0) return;
    Vec2 offset = calculateOffset({0, 0});
    if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
        Vec2 position = c->rect.anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            bool enabledAxis = axis == 0 ? horizontal : vertical;
            float& v = at(velocity_, axis);
            if (!enabledAxis) {
                v = 0;
                continue;
            }
            float off = at(offset, axis);
            if (movementType == MovementType::Elastic && off != 0) {
                float& p = at(position, axis);
                // The spring starts with the velocity left by the drag or glide, so crossing an
                // edge causes no jump in speed.
                p = smoothDamp(p, p + off, v, elasticity, dt);
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of frame rate: at a rate of
                // 0.25, a speed of 1000 falls to 500 after half a second and 250 after one, in
                // however many frames.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                at(position, axis) += v * dt;
            } else {
                v = 0;
            }
        }
        // Must follow the inertia step, which may have carried the content over an edge.
        if (movementType == MovementType::Clamped) {
            position += calculateOffset(position - c->rect.anchoredPosition);
        }
        setContentPosition(position);
    }
    if (dragging_ && inertia) {
        Vec2 now = c->rect.anchoredPosition;
        Vec2 measured = hasPrev_ ? (now - prevPosition_) / dt : Vec2{};
        // Blending evens out jitter between frames: at dt 0.02 the new measurement counts for 20
        // percent, and from 0.1 upwards it replaces the old value.
        velocity_ = lerp(velocity_, measured, std::min(1.f, dt * 10));
    }
    // Stored after this frame's own movement, so the next measurement covers only what happens
    // between two updates.
    prevPosition_ = c->rect.anchoredPosition;
    hasPrev_ = true;
}

}  // namespace eng
