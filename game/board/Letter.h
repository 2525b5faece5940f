// Letter — the component of one letter button (template "Letter").
//
// The button shows one letter in `textField`, upper-case (see eng::unicode::displayUpper: the
// shown letter always lower-cases back to the letter it stands for). Its interactable flag tells
// whether the letter is available: a used letter (placed in an answer field) and a removed or
// consumed one are not. A hint that consumes the letter empties its text, so it never matches again.
// The button's click raises `Clicked(this)`; the board controller subscribes the letter tap to it.
//
// The template also carries an Image (tinted with the level colour), a child Text and an
// Animation with the clips "FadeIn" and "FadeOut"; its image and child text start disabled and
// are switched on one letter at a time as the letters appear.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class Letter : public eng::Component {
    ENG_COMPONENT(Letter)
public:
    eng::CompRef<eng::Text> textField;
    eng::Event<Letter*> Clicked;

    void reflect(eng::FieldVisitor& f) override;

    // Raises Clicked(this). Bound to the button's click.
    void OnClick();

    // The shown letter ("" when consumed or before it was set).
    std::string text() const;
    void setText(const std::string& value);
    // The button on this object (nullptr when the template has none).
    eng::Button* button() const;
    bool interactable() const;
    void setInteractable(bool on);
    // Plays a clip of the letter's animation ("FadeIn", "FadeOut"); nothing without one.
    void Play(const char* clip);

protected:
    void awake() override;
};
