// The two panels of the choose-an-answer mode, as templates describe them.
//
// ChoseAnAnswerBox (template "ChoseAnAnswerBox"): `buttons`, the four answer labels. Each label's
// parent is an answer button, authored inactive (the mode shows them one by one), with an Animator
// that has the flags "ClickedRight", "ClickedFalse", "WrongHide", "WrongOnStart", "Right" and
// "isLoop".
//
// BetBox (template "BetBox"): `buttons`, the labels of the bet buttons (each label's parent carries
// its button), `betBut` the confirm button and `reward` the label of what a right pick pays.
#pragma once
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class ChoseAnAnswerBox : public eng::Component {
    ENG_COMPONENT(ChoseAnAnswerBox)
public:
    std::vector<eng::CompRef<eng::Text>> buttons;

    void reflect(eng::FieldVisitor& f) override;

    // The button and the animator of slot `i` (nullptr when the template lacks them).
    eng::Button* button(size_t i) const;
    eng::Animator* animator(size_t i) const;
};

class BetBox : public eng::Component {
    ENG_COMPONENT(BetBox)
public:
    std::vector<eng::CompRef<eng::Text>> buttons;
    eng::CompRef<eng::Button> betBut;
    eng::CompRef<eng::Text> reward;

    void reflect(eng::FieldVisitor& f) override;

    // The bet button of label `i` (nullptr when the template lacks it).
    eng::Button* button(size_t i) const;
    // Writes the stake into every bet label and what a right pick pays into `reward`.
    void ShowStake(int stake, int payout);
};
