// SceneFade — the curtain of scene changes: Common::LoadScene draws it over the screen in
// `kSeconds`, replaces the scene under it, and lifts it again in `kSeconds`.
//
// The curtain is a root canvas over every other (it survives the scene load) whose picture covers
// the screen in `colour`. While it falls it takes every tap, so nothing on the scene being left
// reacts any more; while it lifts the new scene already takes taps. Timing is game time of the
// frames (fixed 1/60 s frames headless: the curtain is down after 15 frames, up after 30).
// A second change asked for while the curtain falls goes to the scene asked for last; one asked
// for while it lifts falls again from where it is.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class SceneFade : public eng::Component {
    ENG_COMPONENT(SceneFade)
public:
    static constexpr float kSeconds = 0.25f;
    static constexpr int kSortingOrder = 30000;

    // The curtain's colour: the deep ink of the game's backgrounds.
    static inline eng::Color colour = eng::Color::bytes(27, 24, 48);

    // Starts a change to scene `index` (creates the curtain on first use).
    static void Begin(int index);
    // True from Begin until the curtain has lifted again.
    static bool Fading();
    // How much of the screen the curtain covers now, 0 to 1.
    static float Cover();

protected:
    void update() override;
    void onDestroy() override;

private:
    enum class Phase { Idle, Falling, Rising };
    void setCover(float cover);
    Phase phase_ = Phase::Idle;
    float cover_ = 0;
    int target_ = 0;
};
