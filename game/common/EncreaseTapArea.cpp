/*
 * Lays an invisible hit rectangle over a control when it wakes and forwards five kinds of pointer
 * events from it to the control's own handlers.
 */
#include "game/common/EncreaseTapArea.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/resources/Registry.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/HitArea.h"
#include "engine/ui/Layout.h"

ENG_REGISTER_COMPONENT(EncreaseTapArea);

void EncreaseTapArea::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("width", width);
    f.field("height", height);
}

void EncreaseTapArea::awake() {
    eng::SceneObject* control = object();
    const eng::Rect own = eng::ui::localRect(*control);
    // Each axis is raised on its own: 60 × 200 authored on a 100 × 100 control gives 100 × 200.
    width = std::max(width, own.w);
    height = std::max(height, own.h);

    eng::SceneObject* zone = control->addChild(kZoneName);
    zone->rect.anchorMin = zone->rect.anchorMax = {0.5f, 0.5f};
    zone->rect.pivot = {0.5f, 0.5f};
    zone->rect.anchoredPosition = {0, 0};
    zone->rect.localScale = {1, 1};
    zone->rect.sizeDelta = {width, height};
    zone->addComponent<eng::HitArea>();

    auto* trigger = zone->addComponent<eng::EventTrigger>();
    // The handlers hold a checked reference, not the raw pointer, so an event that comes after the
    // control is gone does nothing.
    eng::Ref<eng::SceneObject> target(control);
    for (eng::PointerEventType type : {eng::PointerEventType::Down, eng::PointerEventType::Up, eng::PointerEventType::Click,
                                       eng::PointerEventType::Enter, eng::PointerEventType::Exit})
        connect(trigger->entry(type), [target, type](eng::PointerEventData& e) {
            if (eng::SceneObject* c = target.get()) eng::ui::execute(c, type, e);
        });
}
