// WrongAnswerFeedback — tells the player that the full answer fields spell a wrong answer: the answer
// row shakes sideways, its fields flash in `errorColor` and the sound "wrong" plays.
//
// It sits on the answer row (the board controller's `lettersFields`); the board controller plays it
// when the setting `wrongAnswerFeedback` is on, and adds one with the defaults below when the
// board's scene has none there.
//
// The shake swings the row around the place it held when the feedback began and leaves it exactly
// there; the flash tints the fields' images and gives them back the colours they had. Playing again
// while it runs starts over from the same place and colours. Disabling the row ends it at once.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/board/LetterOps.h"

namespace eng {
class Image;
}

class WrongAnswerFeedback : public eng::Component {
    ENG_COMPONENT(WrongAnswerFeedback)
public:
    eng::Color errorColor = eng::Color::rgba(0xFF5E5BFF);
    float shakeDistance = 30;  // the widest swing to either side, in the row's parent units
    int swings = 4;            // back-and-forth swings, each smaller than the one before
    float seconds = 0.5f;

    void reflect(eng::FieldVisitor& f) override;

    // Plays "wrong" and starts the shake and the flash of `fields`.
    void Play(const LetterFieldList& fields);
    bool playing() const { return playing_; }

protected:
    void update() override;
    void onDisable() override;

private:
    struct Tinted {
        eng::Ref<eng::Image> image;
        eng::Color rest;
    };
    void apply(float t);
    void finish();

    bool playing_ = false;
    float elapsed_ = 0;
    eng::Vec2 restPosition_;
    std::vector<Tinted> tinted_;
};
