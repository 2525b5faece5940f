/*
 * Holds the parent walks and the scale arithmetic behind canvases. The root test and the group
 * state are worked out afresh on each call by climbing towards the world root, so moving an object
 * or toggling a component counts from the next call. The scale factor depends only on the scaler's
 * fields and the screen size passed in.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/resources/Registry.h"

namespace eng {

ENG_REGISTER_COMPONENT(Canvas);
ENG_REGISTER_COMPONENT(CanvasScaler);
ENG_REGISTER_COMPONENT(CanvasGroup);
ENG_REGISTER_COMPONENT(RectMask);
// Looked for on every object by every layout and render pass.
ENG_COMPONENT_KIND(Canvas);
ENG_COMPONENT_KIND(CanvasScaler);
ENG_COMPONENT_KIND(CanvasGroup);
ENG_COMPONENT_KIND(RectMask);

void Canvas::reflect(FieldVisitor& f) {
    Component::reflect(f);
    f.field("sortingOrder", sortingOrder);
    f.field("overrideSorting", overrideSorting);
}

bool Canvas::isRootCanvas() const {
    const SceneObject* o = object();
    if (!o) return true;
    // Starts at the parent, so a second Canvas on the same object does not count.
    for (const SceneObject* p = o->parent(); p && !p->isWorldRoot(); p = p->parent())
        for (auto* c : p->getComponents<Canvas>())
            if (c->enabled()) return false;
    return true;
}

void CanvasScaler::reflect(FieldVisitor& f) {
    Component::reflect(f);
    f.field("referenceResolution", referenceResolution);
    f.field("screenMatchMode", screenMatchMode);
    f.field("matchWidthOrHeight", matchWidthOrHeight);
}

float CanvasScaler::scaleFactorFor(Vec2 screen) const {
    float rw = referenceResolution.x > 0 ? referenceResolution.x : 1;
    float rh = referenceResolution.y > 0 ? referenceResolution.y : 1;
    // Screen sides below 1 count as 1, which keeps both ratios above zero and their logarithms
    // finite.
    float sx = std::max(screen.x, 1.f) / rw, sy = std::max(screen.y, 1.f) / rh;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(sx, sy);
        case ScreenMatchMode::Shrink: return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    float t = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    // Blending logarithms treats doubling and halving alike: ratios 2 and 0.5 at t = 0.5 give 2^0
    // = 1, where a plain average gives 1.25.
    return std::exp2(lerp(std::log2(sx), std::log2(sy), t));
}

void CanvasGroup::reflect(FieldVisitor& f) {
    Component::reflect(f);
    f.field("alpha", alpha);
    f.field("interactable", interactable);
    f.field("blocksRaycasts", blocksRaycasts);
    f.field("ignoreParentGroups", ignoreParentGroups);
}

void RectMask::reflect(FieldVisitor& f) { Component::reflect(f); }

namespace ui {
GroupState groupStateAt(const SceneObject& obj) {
    GroupState s;
    for (const SceneObject* o = &obj; o && !o->isWorldRoot(); o = o->parent()) {
        bool stop = false;
        if (!o->mayHave<CanvasGroup>()) continue;
        for (auto& c : o->components()) {
            auto* g = componentCast<CanvasGroup>(c.get());
            if (!g || !g->enabled()) continue;
            // Two nested groups of alpha 0.5 give 0.25, while one switch turned off is enough to
            // turn it off for the result.
            s.alpha *= g->alpha;
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        // Tested after the inner loop, so every enabled group on this object counts before the
        // climb ends.
        if (stop) break;
    }
    return s;
}
}  // namespace ui

}  // namespace eng
