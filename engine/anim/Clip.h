// Animation clips: keyframed curves on properties of an object or of objects below it, as data.
//
// A clip in a template (the `clips` of an Animation, the states of an Animator):
//
//   { "name": "Pop", "length": 0.3, "wrap": "once",
//     "curves": [
//       { "property": "scale", "ease": "outBack", "keys": [[0, [0.6, 0.6]], [0.3, [1, 1]]] },
//       { "path": "Label", "property": "alpha", "keys": [[0, 0], [0.2, 1]] } ] }
//
// - `length` in seconds (default: the last key's time); `wrap`: "once" (stops at the end, holding the
//   last values), "loop", or "pingPong" (forth and back, forever).
// - `path`: a child path below the animated object ("" or absent: the object itself).
// - `property` and its key values:
//     "alpha"     number 0..1: the target's CanvasGroup when it has one, else the colour alpha of
//                 every graphic on the target and below it (so a button fades with its label)
//     "color"     colour ("#RRGGBBAA" or [r, g, b, a]) of the graphics on the target itself
//     "position"  [x, y] anchored position (the parent's units)
//     "scale"     [x, y] local scale
//     "rotation"  degrees, counter-clockwise
//     "size"      [w, h] size delta
// - `keys`: [time, value] pairs (or {"time": t, "value": v}), in seconds from the clip's start;
//   sorted on reading. `ease` (default "linear", see Ease.h) shapes every segment between two keys.
//   Before the first key the first value holds, after the last key the last one.
//
// Values are absolute: a clip sets what its curves name and leaves everything else alone.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Ease.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class SceneObject;

enum class ClipProperty { Alpha, Color, Position, Scale, Rotation, Size };
enum class WrapMode { Once, Loop, PingPong };

struct ClipKey {
    float time = 0;
    std::array<float, 4> value{};
};

struct AnimationCurve {
    std::string path;
    ClipProperty property = ClipProperty::Alpha;
    Ease ease = Ease::Linear;
    std::vector<ClipKey> keys;  // sorted by time, at least one

    // Value at clip-local time `t` (only the property's components are meaningful).
    std::array<float, 4> sample(float t) const;
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds
    WrapMode wrap = WrapMode::Once;
    std::vector<AnimationCurve> curves;

    // Clip-local time after playing `t` seconds, as the wrap mode says.
    float localTime(float t) const;
    // A "once" clip is over after `length` seconds; looping clips never are.
    bool endsAt(float t) const { return wrap == WrapMode::Once && t >= length; }

    // Reads one clip; nothing (and `error` naming the field) when it is malformed.
    static std::optional<AnimationClip> fromJson(const nlohmann::json& j, std::string& error);
};

// Built-in clips every Animation (and Animator state) can play by name.
namespace clips {
constexpr float kFadeSeconds = 0.25f;
constexpr float kColorFadeSeconds = 0.4f;
// "FadeIn": alpha 0 → 1 (object and below). "FadeOut": alpha 1 → 0.
AnimationClip fadeIn();
AnimationClip fadeOut();
// "ColorFadeIn": the object's own graphics from `rest` with alpha 0 to `rest`.
AnimationClip colorFadeIn(Color rest);
bool isBuiltin(std::string_view name);
const char* propertyName(ClipProperty p);
}  // namespace clips

// Applies clips to the objects below one root, remembering where each curve's target is.
class ClipSampler {
public:
    // Sets every curve's property at clip-local time `t`. Curves whose target is missing are skipped
    // (one warning per curve and root).
    void apply(const AnimationClip& clip, SceneObject& root, float t);
    void forget();

private:
    const AnimationClip* bound_ = nullptr;
    std::vector<Ref<SceneObject>> targets_;
    std::vector<bool> warned_;
};

// The colour alpha of every graphic on `obj` and below it, or its CanvasGroup's alpha.
void setHierarchyAlpha(SceneObject& obj, float alpha);
// The colour of the graphics on `obj` itself.
void setGraphicsColor(SceneObject& obj, Color c);

}  // namespace eng
