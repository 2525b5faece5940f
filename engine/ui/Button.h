// A button: raises `onClick` when clicked (pointer down and up on it without a drag) while
// interactable, and tints a target graphic by its state.
//
// Interactable means `interactable` and every CanvasGroup above with `interactable` on. States, in
// priority: disabled (not interactable), pressed (pointer held down on it and over it), highlighted
// (a held pointer over it), normal. With `transition` ColorTint the target graphic (`targetGraphic`,
// else the first graphic on the button's own object) is tinted by the state's colour times
// `colorMultiplier`, fading over `fadeDuration` real seconds; the tint multiplies the graphic's own
// colour (Graphic::stateTint), so code may change that colour freely. None leaves the graphic alone.
#pragma once
#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Pointer.h"

namespace eng {

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
    ENG_COMPONENT(Button)
public:
    enum class Transition { None = 0, ColorTint = 1 };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    CompRef<Graphic> targetGraphic;
    Color normalColor = Color::white();
    Color highlightedColor = Color::bytes(245, 245, 245);
    Color pressedColor = Color::bytes(200, 200, 200);
    Color disabledColor = Color::bytes(200, 200, 200, 128);
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;

    // Listeners in subscription order; each stays while its connection does (see Event.h).
    Event<> onClick;

    void reflect(FieldVisitor& f) override;

    bool isInteractable() const;
    // The graphic the transition tints (nullptr when none).
    Graphic* target() const;
    // Raises onClick when the button is active and interactable (what a click does).
    void press();

    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void onPointerClick(PointerEventData& e) override;
    void onPointerEnter(PointerEventData& e) override;
    void onPointerExit(PointerEventData& e) override;

    enum class State { Normal, Highlighted, Pressed, Disabled };
    State state() const;

protected:
    void onEnable() override;
    void update() override;
    void onDisable() override;

private:
    Color stateColor(State s) const;
    void applyTint(bool instant);

    bool pointerDown_ = false;
    bool pointerInside_ = false;
    Color fadeFrom_ = Color::white();
    Color fadeTo_ = Color::white();
    float fadeElapsed_ = 0;
    bool fading_ = false;
    Ref<Component> tinted_;  // the graphic the last tint went to
};

}  // namespace eng
