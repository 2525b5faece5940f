// Event trigger: pointer events of its object as eng::Events, for code that wires handlers at run
// time rather than writing a component.
//
//   auto* t = obj->addComponent<eng::EventTrigger>();
//   connect(t->entry(eng::PointerEventType::Down), [](eng::PointerEventData& e) { ... });
//
// Only the event types that have an entry make the trigger a handler, so a trigger with click
// entries inside a scroll list does not swallow the list's drags. Removing an entry disconnects
// its listeners, those of a raise under way included.
#pragma once
#include <map>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Pointer.h"

namespace eng {

class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
    ENG_COMPONENT(EventTrigger)
public:
    using Entry = Event<PointerEventData&>;

    // The entry for `type`, created empty on first use.
    Entry& entry(PointerEventType type) { return entries_[type]; }
    // True when an entry for `type` exists (even one without listeners).
    bool has(PointerEventType type) const { return entries_.count(type) != 0; }
    void removeEntry(PointerEventType type) { entries_.erase(type); }
    void clear() { entries_.clear(); }

    void reflect(FieldVisitor& f) override;

    void onPointerDown(PointerEventData& e) override { raise(PointerEventType::Down, e); }
    void onPointerUp(PointerEventData& e) override { raise(PointerEventType::Up, e); }
    void onPointerClick(PointerEventData& e) override { raise(PointerEventType::Click, e); }
    void onPointerEnter(PointerEventData& e) override { raise(PointerEventType::Enter, e); }
    void onPointerExit(PointerEventData& e) override { raise(PointerEventType::Exit, e); }
    void onInitializePotentialDrag(PointerEventData& e) override { raise(PointerEventType::InitializePotentialDrag, e); }
    void onBeginDrag(PointerEventData& e) override { raise(PointerEventType::BeginDrag, e); }
    void onDrag(PointerEventData& e) override { raise(PointerEventType::Drag, e); }
    void onEndDrag(PointerEventData& e) override { raise(PointerEventType::EndDrag, e); }

private:
    void raise(PointerEventType type, PointerEventData& e) {
        auto it = entries_.find(type);
        if (it == entries_.end()) return;
        it->second.raise(e);  // safe when a listener removes the entry (or all of them) meanwhile
    }
    std::map<PointerEventType, Entry> entries_;
};

}  // namespace eng
