/*
 * Turns pointer events into clicks and a colour tint. The pointer handlers only set two flags, and
 * the state is worked out from them and the canvas groups whenever it is asked for. Each update
 * compares the state's colour with the current fade goal, so changed flags, colours or groups show
 * without any notification. The graphic last tinted is remembered so that its tint can be taken
 * back.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Canvas.h"

namespace eng {

ENG_REGISTER_COMPONENT(Button);

void Button::reflect(FieldVisitor& f) {
    Component::reflect(f);
    f.field("interactable", interactable);
    f.field("transition", transition);
    f.field("targetGraphic", targetGraphic);
    f.field("normalColor", normalColor);
    f.field("highlightedColor", highlightedColor);
    f.field("pressedColor", pressedColor);
    f.field("disabledColor", disabledColor);
    f.field("colorMultiplier", colorMultiplier);
    f.field("fadeDuration", fadeDuration);
}

bool Button::isInteractable() const {
    const SceneObject* o = object();
    return interactable && o && ui::groupStateAt(*o).interactable;
}

Graphic* Button::target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return getComponent<Graphic>();
}

void Button::press() {
    // The pointer flags are kept whatever the interactable state, so the check belongs here, where
    // clicks and direct calls meet.
    if (isActiveAndEnabled() && isInteractable()) onClick.raise();
}

void Button::onPointerDown(PointerEventData&) { pointerDown_ = true; }
void Button::onPointerUp(PointerEventData&) { pointerDown_ = false; }
void Button::onPointerClick(PointerEventData&) { press(); }
void Button::onPointerEnter(PointerEventData&) { pointerInside_ = true; }
void Button::onPointerExit(PointerEventData&) { pointerInside_ = false; }

Button::State Button::state() const {
    if (!isInteractable()) return State::Disabled;
    // A held pointer that slides off gives Normal, and sliding back gives Pressed again, because
    // pointerDown_ survives the exit.
    if (pointerDown_ && pointerInside_) return State::Pressed;
    if (pointerInside_) return State::Highlighted;
    return State::Normal;
}

Color Button::stateColor(State s) const {
    Color c = normalColor;
    switch (s) {
        case State::Normal: c = normalColor; break;
        case State::Highlighted: c = highlightedColor; break;
        case State::Pressed: c = pressedColor; break;
        case State::Disabled: c = disabledColor; break;
    }
    // Alpha is scaled and clamped too: a multiplier of 0.5 halves the opacity, and 0.8 times 2
    // stops at 1.
    auto m = [this](float v) { return std::clamp(v * colorMultiplier, 0.f, 1.f); };
    return {m(c.r), m(c.g), m(c.b), m(c.a)};
}

void Button::applyTint(bool instant) {
    Graphic* g = transition == Transition::ColorTint ? target() : nullptr;
    Graphic* previous = static_cast<Graphic*>(tinted_.get());
    // Also runs when the transition becomes None, as g is then null. White is the neutral
    // multiplier; a new graphic takes its colour at once.
    if (previous != g) {
        if (previous) previous->stateTint = Color::white();
        tinted_.reset(g);
        instant = true;
    }
    if (!g) return;
    const Color want = stateColor(state());
    if (instant || fadeDuration <= 0) {
        g->stateTint = fadeTo_ = want;
        fading_ = false;
        return;
    }
    if (!(want == fadeTo_)) {
        // Starting from the colour now shown keeps a change in mid-fade from jumping.
        fadeFrom_ = g->stateTint;
        fadeTo_ = want;
        fadeElapsed_ = 0;
        fading_ = true;
    }
    if (!fading_) return;
    // The frame that starts a fade also advances it: with a duration of 0.1, a first frame of
    // 0.025 s gives t = 0.25.
    fadeElapsed_ += Time::unscaledDeltaTime;
    float t = std::clamp(fadeElapsed_ / fadeDuration, 0.f, 1.f);
    g->stateTint = t >= 1 ? fadeTo_ : lerp(fadeFrom_, fadeTo_, t);
    if (t >= 1) fading_ = false;
}

void Button::onEnable() { applyTint(true); }

void Button::update() { applyTint(false); }

void Button::onDisable() {
    // Without this, a button disabled in mid-press would still count as pressed when enabled
    // again.
    pointerDown_ = pointerInside_ = false;
    if (auto* g = static_cast<Graphic*>(tinted_.get())) g->stateTint = Color::white();
    tinted_.reset();
    fading_ = false;
}

}  // namespace eng
