// The pointer event system and the raycast that finds what the pointer is over.
//
// `EventSystem::get().process()` runs once per frame in the input phase (engine/core/Frame.h), after
// input was fed into eng::Input. It uses the rectangles of the last layout pass, i.e.
// what is on screen.
//
// Raycast: among the graphics of every enabled canvas with `raycastTarget` on, active and enabled,
// not under a CanvasGroup with `blocksRaycasts` off, and inside every RectMask above them, the topmost
// one whose hitTest accepts the point: higher canvas sorting order first, then later in hierarchy
// order (later siblings and children are drawn on top). World objects are not pointer targets.
#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Pointer.h"

namespace eng {

class SceneObject;

class EventSystem {
public:
    static EventSystem& get();

    // One frame of pointer handling (reads eng::Input).
    void process();
    // Forgets the press, drag and hover in progress without sending events (tests, scene resets).
    void reset();

    // Pixels the pointer must move from the press point before a drag begins (and the click is off).
    float dragThreshold = 10;

    // State of the press in progress (nullptr when none).
    SceneObject* pressedObject() const { return data_.pressObject.get(); }
    SceneObject* draggedObject() const { return dragging_ ? data_.dragObject.get() : nullptr; }
    bool pressing() const { return pressing_; }

private:
    EventSystem() = default;
    void press(Vec2 pos, SceneObject* hit);
    void move(Vec2 pos, SceneObject* hit);
    void release(Vec2 pos, SceneObject* hit);
    void updateHover(SceneObject* hit);

    PointerEventData data_;
    Ref<SceneObject> clickTarget_;
    bool pressing_ = false;
    bool dragging_ = false;
    Vec2 last_;
    std::vector<Ref<SceneObject>> hovered_;  // the hit object and its ancestors
};

namespace ui {
// The topmost pointer target at `screenPoint` (pixels, top-left origin), or nullptr.
SceneObject* raycast(Vec2 screenPoint);
// Every pointer target at the point, topmost first.
std::vector<SceneObject*> raycastAll(Vec2 screenPoint);
}  // namespace ui

}  // namespace eng
