// ButtonAnim — the pressed feel of a button: the bool "isPressed" of the Animator on the same object
// is true while the pointer is held down on it and false otherwise (also whenever the component is
// enabled). A button that is not interactable does not press.
//
// An object without an Animator gets one when the component is created, with the house press:
// the button shrinks to 92% in 0.08 s while held and springs back when released. Authored animators
// keep their own states; they only need the flag.
#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Pointer.h"

namespace eng {
class Animator;
}

class ButtonAnim : public eng::Component, public eng::IPointerDownHandler, public eng::IPointerUpHandler {
    ENG_COMPONENT(ButtonAnim)
public:
    static constexpr const char* kFlag = "isPressed";

    void onPointerDown(eng::PointerEventData& e) override;
    void onPointerUp(eng::PointerEventData& e) override;

protected:
    void awake() override;
    void onEnable() override;

private:
    eng::Animator* animator() const;
};
