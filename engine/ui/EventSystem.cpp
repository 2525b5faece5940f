/*
 * Turns the pointer input of a frame into press, hover, drag and click events. Each frame with
 * pointer activity does one raycast, whose result goes through press, move and release in that
 * order; a quick tap can pass all three in one frame. They share one event data object, which
 * carries the press from frame to frame. Frames with neither pointer activity nor a press under
 * way return early, so hover is followed only around a press.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRender.h"

namespace eng {

namespace {
bool hits(const ui::DrawItem& item, Vec2 p) {
    // An item without a clip accepts any point. The graphic's own hitTest comes last, so it is
    // asked only when the other conditions hold.
    return item.inCanvas && item.raycastable && item.graphic->raycastTarget && (!item.clip || item.clip->contains(p)) &&
           item.graphic->hitTest(p);
}

bool onScreen(Vec2 p) { return p.x >= 0 && p.y >= 0 && p.x <= Screen::width && p.y <= Screen::height; }
}  // namespace

namespace ui {
SceneObject* raycast(Vec2 p) {
    auto items = drawList();
    // The list is in drawing order, so walking it backwards meets the topmost graphic first.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (hits(*it, p)) return it->graphic->object();
    return nullptr;
}

std::vector<SceneObject*> raycastAll(Vec2 p) {
    std::vector<SceneObject*> out;
    auto items = drawList();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!hits(*it, p)) continue;
        SceneObject* o = it->graphic->object();
        // An object with several graphics under the point is listed once, at the place of its
        // topmost one.
        if (std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
    }
    return out;
}
}  // namespace ui

EventSystem& EventSystem::get() {
    static EventSystem es;
    return es;
}

void EventSystem::reset() {
    data_ = PointerEventData{};
    clickTarget_.reset();
    pressing_ = dragging_ = false;
    hovered_.clear();
}

void EventSystem::process() {
    const Input& in = Input::get();
    const Vec2 pos = in.pointerPosition();
    // pressing_ keeps the frame wanted when the input went away without a release, so that the
    // press can still be ended.
    const bool wanted = in.pointerDown() || in.pointerHeld() || in.pointerUp() || pressing_;
    if (!wanted) return;
    SceneObject* hit = onScreen(pos) ? ui::raycast(pos) : nullptr;
    if (in.pointerDown()) {
        // The old press ends at its own last position, before press overwrites the shared data.
        if (pressing_) release(last_, hit);  // a release we never saw
        press(pos, hit);
    }
    if (!pressing_) return;
    // Moving before releasing lets the last frame's movement still cross the drag threshold, which
    // rules out the click.
    move(pos, hit);
    // Released this frame, or the press vanished without a release (input reset).
    if (in.pointerUp() || !in.pointerHeld()) release(pos, hit);
}

void EventSystem::press(Vec2 pos, SceneObject* hit) {
    // Fresh data drops what the last press left behind, such as a click ruled out by a drag.
    data_ = PointerEventData{};
    data_.position = data_.pressPosition = pos;
    data_.hitObject.reset(hit);
    updateHover(hit);
    SceneObject* drag = ui::handlerFor(hit, PointerEventType::Drag);
    data_.dragObject.reset(drag);
    // Goes out before Down, and whether or not a drag follows.
    if (drag) ui::execute(drag, PointerEventType::InitializePotentialDrag, data_);
    SceneObject* down = ui::executeHierarchy(hit, PointerEventType::Down, data_);
    // The click handler is chosen at the press: the release must come over the same one.
    SceneObject* click = ui::handlerFor(hit, PointerEventType::Click);
    // When nothing takes Down, the click handler stands in as the pressed object and so receives
    // Up.
    data_.pressObject.reset(down ? down : click);
    clickTarget_.reset(click);
    pressing_ = true;
    dragging_ = false;
    last_ = pos;
}

void EventSystem::move(Vec2 pos, SceneObject* hit) {
    data_.hitObject.reset(hit);
    // Comes before the early return because objects can move under a pointer that stays still.
    updateHover(hit);
    if (pos == last_) return;
    data_.delta = pos - last_;
    data_.position = pos;
    last_ = pos;
    SceneObject* drag = data_.dragObject.get();
    // Measured in a straight line from the press point: from (100, 100) to (106, 108) is 10, which
    // reaches a threshold of 10.
    if (!dragging_ && drag && Vec2::distance(pos, data_.pressPosition) >= dragThreshold) {
        dragging_ = true;
        data_.dragging = true;
        // Stays off for the rest of the press, so returning to the press point does not bring the
        // click back.
        data_.eligibleForClick = false;
        ui::execute(drag, PointerEventType::BeginDrag, data_);
        // The press turned into a drag of something else (a button inside a scroll list): the
        // pressed object is let go now and gets no click.
        SceneObject* pressed = data_.pressObject.get();
        // An object that is both pressed and dragged keeps its press and gets Up at the release.
        if (pressed && pressed != drag) {
            ui::execute(pressed, PointerEventType::Up, data_);
            data_.pressObject.reset();
        }
    }
    if (dragging_) {
        if (SceneObject* d = data_.dragObject.get()) ui::execute(d, PointerEventType::Drag, data_);
    }
}

void EventSystem::release(Vec2 pos, SceneObject* hit) {
    data_.position = pos;
    data_.hitObject.reset(hit);
    // The order is Up, Click, EndDrag, then the Exit events. The pressing and dragging flags stay
    // set until EndDrag has run.
    if (SceneObject* pressed = data_.pressObject.get()) ui::execute(pressed, PointerEventType::Up, data_);
    SceneObject* click = clickTarget_.get();
    // Compares click handlers, not hit objects, so pressing one child and releasing over another
    // still clicks if both lead to the same handler.
    if (data_.eligibleForClick && click && ui::handlerFor(hit, PointerEventType::Click) == click)
        ui::execute(click, PointerEventType::Click, data_);
    if (dragging_) {
        if (SceneObject* d = data_.dragObject.get()) ui::execute(d, PointerEventType::EndDrag, data_);
    }
    pressing_ = dragging_ = false;
    data_.dragging = false;
    clickTarget_.reset();
    // A finger that lifts is over nothing any more.
    updateHover(nullptr);
    // Cleared after the hover update, so Exit handlers can still read both objects from the data.
    data_.pressObject.reset();
    data_.dragObject.reset();
}

void EventSystem::updateHover(SceneObject* hit) {
    std::vector<SceneObject*> chain;
    for (SceneObject* o = hit; o && !o->isWorldRoot(); o = o->parent()) chain.push_back(o);
    std::vector<SceneObject*> old;
    for (auto& r : hovered_)
        if (SceneObject* o = r.get()) old.push_back(o);
    if (old == chain) return;
    // Exits run from the child up and enters from the parent down. Going from one row of a list to
    // another sends Exit to the first row and Enter to the second; the list, in both chains, gets
    // neither.
    for (SceneObject* o : old)
        if (std::find(chain.begin(), chain.end(), o) == chain.end()) ui::execute(o, PointerEventType::Exit, data_);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (std::find(old.begin(), old.end(), *it) == old.end()) ui::execute(*it, PointerEventType::Enter, data_);
    hovered_.clear();
    for (SceneObject* o : chain) hovered_.emplace_back(o);
}

}  // namespace eng
