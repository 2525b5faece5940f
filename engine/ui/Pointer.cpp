/*
 * Finds which object can take a pointer event and calls the matching handler method on its
 * components. dispatch() turns the event type into an interface method and visit() goes through
 * the target's components. A null event makes the same path a mere question, so searching for a
 * handler and delivering to it apply the same tests.
 */
#include "engine/ui/Pointer.h"

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/EventTrigger.h"

namespace eng::ui {

namespace {

template <class I>
bool visit(SceneObject* target, PointerEventType type, PointerEventData* e, void (I::*fn)(PointerEventData&)) {
    // A snapshot: a handler may add or remove components of its own object.
    std::vector<Ref<Component>> comps;
    for (auto& c : target->components()) comps.emplace_back(c.get());
    bool any = false;
    for (auto& r : comps) {
        Component* c = r.get();
        // Tested on each turn rather than when the snapshot is taken, since an earlier handler may
        // have disabled or destroyed a later component.
        if (!c || !c->isActiveAndEnabled()) continue;
        auto* h = componentCast<I>(c);
        if (!h) continue;
        // Without this test an EventTrigger would claim every type whose interface it implements,
        // and handlerFor() would stop there instead of reaching a parent.
        if (auto* t = componentCast<EventTrigger>(c); t && !t->has(type)) continue;
        any = true;
        if (!e) return true;  // only asking
        CallbackScope scope(c);
        (h->*fn)(*e);
    }
    return any;
}

bool dispatch(SceneObject* target, PointerEventType type, PointerEventData* e) {
    // Inactive objects answer false, so a search goes on to their parent.
    if (!target || !target->activeInHierarchy()) return false;
    switch (type) {
        case PointerEventType::Enter: return visit(target, type, e, &IPointerEnterHandler::onPointerEnter);
        case PointerEventType::Exit: return visit(target, type, e, &IPointerExitHandler::onPointerExit);
        case PointerEventType::Down: return visit(target, type, e, &IPointerDownHandler::onPointerDown);
        case PointerEventType::Up: return visit(target, type, e, &IPointerUpHandler::onPointerUp);
        case PointerEventType::Click: return visit(target, type, e, &IPointerClickHandler::onPointerClick);
        case PointerEventType::Drag: return visit(target, type, e, &IDragHandler::onDrag);
        case PointerEventType::InitializePotentialDrag:
            return visit(target, type, e, &IInitializePotentialDragHandler::onInitializePotentialDrag);
        case PointerEventType::BeginDrag: return visit(target, type, e, &IBeginDragHandler::onBeginDrag);
        case PointerEventType::EndDrag: return visit(target, type, e, &IEndDragHandler::onEndDrag);
    }
    return false;
}

}  // namespace

bool execute(SceneObject* target, PointerEventType type, PointerEventData& e) { return dispatch(target, type, &e); }

SceneObject* handlerFor(SceneObject* start, PointerEventType type) {
    // The world root is never asked, and the null event keeps handlers from running during the
    // search.
    for (SceneObject* o = start; o && !o->isWorldRoot(); o = o->parent())
        if (dispatch(o, type, nullptr)) return o;
    return nullptr;
}

SceneObject* executeHierarchy(SceneObject* start, PointerEventType type, PointerEventData& e) {
    SceneObject* h = handlerFor(start, type);
    if (h) dispatch(h, type, &e);
    return h;
}

}  // namespace eng::ui
