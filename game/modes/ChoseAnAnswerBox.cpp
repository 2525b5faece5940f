/*
 * Finds each slot's button or animator on the parent of that slot's label at every call, so the
 * label list alone fixes the slot order and nothing else needs keeping in step.
 */
#include "game/modes/ChoseAnAnswerBox.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/resources/Registry.h"

ENG_REGISTER_COMPONENT(ChoseAnAnswerBox);
ENG_REGISTER_COMPONENT(BetBox);

namespace {
// Gives nullptr for an index past the list, an empty label reference, a label without a parent or
// a parent without a T, so callers need to test only the result.
template <class T>
T* onParentOf(const std::vector<eng::CompRef<eng::Text>>& labels, size_t i) {
    eng::Text* label = i < labels.size() ? labels[i].get() : nullptr;
    eng::SceneObject* parent = label ? label->object()->parent() : nullptr;
    return parent ? parent->getComponent<T>() : nullptr;
}
}  // namespace

void ChoseAnAnswerBox::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("buttons", buttons);
}

eng::Button* ChoseAnAnswerBox::button(size_t i) const { return onParentOf<eng::Button>(buttons, i); }
eng::Animator* ChoseAnAnswerBox::animator(size_t i) const { return onParentOf<eng::Animator>(buttons, i); }

void BetBox::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("buttons", buttons);
    f.field("betBut", betBut);
    f.field("reward", reward);
}

eng::Button* BetBox::button(size_t i) const { return onParentOf<eng::Button>(buttons, i); }

void BetBox::ShowStake(int stake, int payout) {
    for (auto& label : buttons)
        if (eng::Text* t = label.get()) t->text = std::to_string(stake);
    if (eng::Text* t = reward.get()) t->text = std::to_string(payout);
}
