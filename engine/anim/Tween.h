// Tweens: a float, Vec2 or Color carried from one value to another over some seconds with easing.
//
//   eng::tween::anchoredPosition(panel, {0, 0}, 0.3f).ease(eng::Ease::OutBack).onComplete([] { ... });
//   eng::tween::alpha(image, 0.f, 0.5f).delay(1).realTime();
//
// Timing: a tween starts when it is created. A tween given its start value applies it at once; every
// tween then applies its value once per frame in the task phase (engine/core/Frame.h). Progress is measured
// from the clock, not counted in frames: a 0.5 s tween reaches its end value on the first frame at
// or after 0.5 s and then calls its completion callback once. Game time by default (scaled by
// Time::timeScale); `realTime()` uses unscaled time.
//
// Start values: `to` tweens read the target's current value when their delay has passed, so a tween
// started behind another one continues from wherever the first left off.
//
// Lifetime: a tween holds a weak handle to what it changes (the object for rect tweens, the
// component for colour and alpha tweens). When that is destroyed the tween ends silently (no
// callback). Tweens keep running while their object is inactive. `kill` ends one early; the
// configuration calls take effect from the next applied frame, so call them right after creating.
// A callback may start new tweens or destroy objects. Main thread only.
#pragma once
#include <functional>
#include <memory>

#include "engine/anim/Ease.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class SceneObject;
class Graphic;
class CanvasGroup;
struct TweenState;

enum class LoopType {
    Restart,  // each loop runs from the start value to the end value again
    Yoyo,     // loops alternate direction
};

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenState> s) : s_(std::move(s)) {}

    Tween& ease(Ease kind);
    // seconds (on the tween's clock) before it starts moving.
    Tween& delay(float seconds);
    // Measure time unscaled (menus that animate while the game is paused).
    Tween& realTime(bool on = true);
    // Plays `count` times in all (-1: until killed). Default 1.
    Tween& loops(int count, LoopType type = LoopType::Restart);
    Tween& onComplete(std::function<void()> fn);

    // Ends the tween now. `complete`: jump to the end value and run the completion callback.
    void kill(bool complete = false);
    // Still running (not finished, killed or orphaned).
    bool active() const;
    explicit operator bool() const { return active(); }

private:
    std::shared_ptr<TweenState> s_;
};

namespace tween {

// Generic tweens. `life` (may be null) is what the tween dies with; `key` is what `kill(key)` and
// `isTweening(key)` match (usually the same object or component). `apply` gets every value.
Tween value(Tracked* life, const void* key, float from, float to, float seconds, std::function<void(float)> apply);
Tween value(Tracked* life, const void* key, Vec2 from, Vec2 to, float seconds, std::function<void(Vec2)> apply);
Tween value(Tracked* life, const void* key, Color from, Color to, float seconds, std::function<void(Color)> apply);

// Rect transform of an object (keyed by the object).
Tween anchoredPosition(SceneObject* obj, Vec2 to, float seconds);
Tween anchoredPosition(SceneObject* obj, Vec2 from, Vec2 to, float seconds);
Tween localScale(SceneObject* obj, Vec2 to, float seconds);
Tween localScale(SceneObject* obj, Vec2 from, Vec2 to, float seconds);
Tween rotation(SceneObject* obj, float degrees, float seconds);  // degrees, counter-clockwise
Tween sizeDelta(SceneObject* obj, Vec2 to, float seconds);

// Colour of a graphic (image, text, particles; keyed by the graphic). `alpha` keeps r, g, b.
Tween color(Graphic* g, Color to, float seconds);
Tween color(Graphic* g, Color from, Color to, float seconds);
Tween alpha(Graphic* g, float to, float seconds);
Tween alpha(Graphic* g, float from, float to, float seconds);
// Opacity of a canvas group (keyed by the group).
Tween alpha(CanvasGroup* g, float to, float seconds);
Tween alpha(CanvasGroup* g, float from, float to, float seconds);

// Ends every running tween with this key (or, for a scene object, also those of its components).
// Returns how many ended.
int kill(const void* key, bool complete = false);
bool isTweening(const void* key);
int activeCount();
// Ends every tween silently (tests, scene resets).
void killAll();

}  // namespace tween
}  // namespace eng
