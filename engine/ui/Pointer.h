// Pointer events and the handler interfaces components implement to receive them.
//
// The event system (engine/ui/EventSystem.h) raycasts the pointer against the graphics on screen and
// delivers each event to the nearest object up the parent chain from the hit object that has an
// active, enabled component implementing that event's interface; every such component on that object
// receives it. Buttons, event triggers and scroll lists are such components; game components
// implement the same interfaces:
//
//   class LetterField : public eng::Component, public eng::IDragHandler, public eng::IEndDragHandler {
//       void onDrag(eng::PointerEventData& e) override { ... e.position - e.pressPosition ... }
//       void onEndDrag(eng::PointerEventData& e) override { ... }
//   };
//
// A sequence: down (on press) → [begin drag → drag... once the pointer moved `dragThreshold` pixels
// from the press point] → up → click (when the release is over the same click handler and no drag
// began) → end drag. Enter and exit follow the objects under a held pointer.
#pragma once
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class SceneObject;

// Values are the ones templates and files use.
enum class PointerEventType {
    Enter = 0,
    Exit = 1,
    Down = 2,
    Up = 3,
    Click = 4,
    Drag = 5,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
};

struct PointerEventData {
    Vec2 position;       // screen pixels, top-left origin
    Vec2 pressPosition;  // where the pointer went down
    Vec2 delta;          // movement since the previous event of this press, pixels
    Ref<SceneObject> hitObject;    // what the pointer is over now (the raycast's topmost hit)
    Ref<SceneObject> pressObject;  // the object that received `down` (or the click handler)
    Ref<SceneObject> dragObject;   // the object that receives the drag
    bool dragging = false;
    bool eligibleForClick = true;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& e) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void onPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void onPointerExit(PointerEventData& e) = 0;
};
// Sent on press to the object that would receive a drag (a scroll list stops its inertia).
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void onInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void onDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& e) = 0;
};

namespace ui {
// Delivers the event to the handlers on `target` itself (not its parents). True when one received it.
// This is how a larger invisible hit zone passes its events on to the control it belongs to.
bool execute(SceneObject* target, PointerEventType type, PointerEventData& e);
// The nearest object from `start` up the parent chain with a handler for `type`, or nullptr.
SceneObject* handlerFor(SceneObject* start, PointerEventType type);
// execute() on handlerFor(start, type); returns the object that received it, or nullptr.
SceneObject* executeHierarchy(SceneObject* start, PointerEventType type, PointerEventData& e);
}  // namespace ui

}  // namespace eng
