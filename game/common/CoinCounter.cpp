/*
 * Animates the number on a label towards a target value. Show finds or adds the counter on the
 * label's object and passes the value to countTo, which sets the start and end of a run. Each
 * update then writes an eased number until the target is shown.
 */
#include "game/common/CoinCounter.h"

#include <cmath>
#include <string>

#include "engine/anim/Ease.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/resources/Registry.h"

ENG_REGISTER_COMPONENT(CoinCounter);

void CoinCounter::Show(eng::Text* label, int value) {
    if (!label) return;
    eng::SceneObject* o = label->object();
    auto* counter = o->getComponent<CoinCounter>();
    if (!counter) counter = o->addComponent<CoinCounter>();
    counter->countTo(value);
}

void CoinCounter::countTo(int value) {
    if (!known_) {
        known_ = true;
        from_ = to_ = value;
        elapsed_ = kSeconds;
        write(value);
        return;
    }
    // Repeating the current target leaves a run in progress alone instead of restarting its clock.
    if (value == to_) return;
    // Starting from the shown number avoids a jump when a run is interrupted.
    from_ = shown_;
    to_ = value;
    elapsed_ = 0;
}

void CoinCounter::update() {
    if (!known_ || shown_ == to_) return;
    elapsed_ += eng::Time::deltaTime;
    const float t = eng::ease(eng::Ease::OutCubic, elapsed_ / kSeconds);
    // In double: a balance near the limits of int must not wrap on the way.
    const double at = static_cast<double>(from_) + (static_cast<double>(to_) - from_) * t;
    // From 100 to 200, half the time gives an eased 0.875, so 187.5 is written as 188; at the end
    // the exact target is written.
    write(elapsed_ >= kSeconds ? to_ : static_cast<int>(std::lround(at)));
}

void CoinCounter::write(int value) {
    shown_ = value;
    if (auto* text = getComponent<eng::Text>()) text->text = std::to_string(value);
}
