/*
 * Wraps a letter button's text, availability and animation, and turns the button's click into a
 * Clicked event that carries the letter itself. The accessors look their parts up on each call and
 * cope with a missing one.
 */
#include "game/board/Letter.h"

#include "engine/anim/Animation.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/Registry.h"

ENG_REGISTER_COMPONENT(Letter);

void Letter::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("textField", textField);
}

void Letter::awake() {
    if (auto* b = button()) {
        // The handler holds a handle rather than a bare pointer, so a click that arrives after the
        // letter is destroyed finds null and does nothing.
        eng::Ref<Letter> self(this);
        connect(b->onClick, [self] {
            if (auto* l = self.get()) l->OnClick();
        });
    }
}

void Letter::OnClick() { Clicked.raise(this); }

std::string Letter::text() const {
    auto* t = textField.get();
    return t ? t->text : std::string();
}

void Letter::setText(const std::string& value) {
    if (auto* t = textField.get()) t->text = value;
}

eng::Button* Letter::button() const { return getComponent<eng::Button>(); }

bool Letter::interactable() const {
    auto* b = button();
    return b && b->interactable;
}

void Letter::setInteractable(bool on) {
    if (auto* b = button()) b->interactable = on;
}

void Letter::Play(const char* clip) {
    if (auto* a = getComponent<eng::Animation>()) a->play(clip);
}
