#include "game/board/WrongAnswerFeedback.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Image.h"
#include "game/board/BoardSound.h"
#include "game/board/LetterField.h"

ENG_REGISTER_COMPONENT(WrongAnswerFeedback);

namespace {
// Share of the run the flash takes to reach the error colour, and where it starts to fade.
constexpr float kFlashIn = 0.12f;
constexpr float kFlashHold = 0.4f;
}  // namespace

void WrongAnswerFeedback::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("errorColor", errorColor);
    f.field("shakeDistance", shakeDistance);
    f.field("swings", swings);
    f.field("seconds", seconds);
}

void WrongAnswerFeedback::Play(const LetterFieldList& fields) {
    BoardSound::Play("wrong");
    // A feedback still running has moved and tinted everything: it is put back first, so the rest
    // place and colours are never taken from a swing or a flash.
    if (playing_) finish();
    restPosition_ = object()->rect.anchoredPosition;
    tinted_.clear();
    for (const auto& ref : fields)
        if (LetterField* field = ref.get())
            if (auto* img = field->getComponent<eng::Image>()) tinted_.push_back({eng::Ref<eng::Image>(img), img->color});
    playing_ = true;
    elapsed_ = 0;
    apply(0);
}

void WrongAnswerFeedback::update() {
    if (!playing_) return;
    elapsed_ += eng::Time::deltaTime;
    if (elapsed_ >= seconds) {
        finish();
        return;
    }
    apply(elapsed_);
}

void WrongAnswerFeedback::onDisable() {
    if (playing_) finish();
}

void WrongAnswerFeedback::apply(float t) {
    const float p = seconds > 0 ? std::clamp(t / seconds, 0.f, 1.f) : 1.f;
    // A sine whose swings shrink to nothing at the end, so the row comes to rest where it began.
    const float swing = std::sin(2 * std::numbers::pi_v<float> * static_cast<float>(std::max(swings, 1)) * p);
    object()->rect.anchoredPosition = {restPosition_.x + shakeDistance * swing * (1 - p), restPosition_.y};

    const float k = p < kFlashIn ? p / kFlashIn : p < kFlashHold ? 1.f : 1.f - (p - kFlashHold) / (1.f - kFlashHold);
    for (const Tinted& cell : tinted_)
        if (eng::Image* img = cell.image.get()) {
            eng::Color c = eng::lerp(cell.rest, errorColor, k);
            c.a = cell.rest.a;
            img->color = c;
        }
}

void WrongAnswerFeedback::finish() {
    playing_ = false;
    object()->rect.anchoredPosition = restPosition_;
    for (const Tinted& t : tinted_)
        if (eng::Image* img = t.image.get()) img->color = t.rest;
    tinted_.clear();
}
