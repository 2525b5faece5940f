/*
 * Turns clip JSON into keyframed curves, samples them and writes the results onto scene objects.
 * `fromJson` reads each curve through `readCurve` and `readValue`, and the first fault ends the
 * reading with a message naming the field. Values of every property travel as four floats, and the
 * curve's property says which slots count. In playback, `localTime` first folds elapsed time by
 * the wrap mode; `ClipSampler::apply` expects that folded time, samples each curve and sets its
 * target. The sampler keeps the found targets between calls, tied to the clip's address.
 */
#include "engine/anim/Clip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace eng {
namespace {
using json = nlohmann::json;

// Serves both directions: `readCurve` goes from name to property, `clips::propertyName` back from
// property to name.
struct PropName {
    const char* name;
    ClipProperty prop;
};
constexpr PropName kProps[] = {
    {"alpha", ClipProperty::Alpha},       {"color", ClipProperty::Color}, {"position", ClipProperty::Position},
    {"scale", ClipProperty::Scale},       {"rotation", ClipProperty::Rotation}, {"size", ClipProperty::Size},
};

// Packs one key's JSON value into the four-float form, with zeros in the unused slots: rotation 90
// becomes {90, 0, 0, 0}, position [3, 4] becomes {3, 4, 0, 0}. On a wrong shape it leaves `out`
// alone and returns false; the caller words the error with `expected`.
bool readValue(ClipProperty p, const json& j, std::array<float, 4>& out) {
    switch (p) {
        case ClipProperty::Alpha:
        case ClipProperty::Rotation:
            if (!j.is_number()) return false;
            out = {j.get<float>(), 0, 0, 0};
            return true;
        case ClipProperty::Color: {
            Color c;
            if (!parseColor(j, c)) return false;
            out = {c.r, c.g, c.b, c.a};
            return true;
        }
        case ClipProperty::Position:
        case ClipProperty::Scale:
        case ClipProperty::Size:
            if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
            out = {j[0].get<float>(), j[1].get<float>(), 0, 0};
            return true;
    }
    return false;
}

const char* expected(ClipProperty p) {
    switch (p) {
        case ClipProperty::Alpha:
        case ClipProperty::Rotation: return "a number";
        case ClipProperty::Color: return "a colour";
        default: return "[x, y]";
    }
}

// `where` is the prefix for messages, so a bad second key of the third curve reports
// "curves[2].keys[1]: ...". The property has to be read before the keys, because it decides what
// shape their values must have. A returned curve has at least one key and its keys are in time
// order; `sample` and `fromJson` rely on both.
std::optional<AnimationCurve> readCurve(const json& j, const std::string& where, std::string& error) {
    auto fail = [&](const std::string& field, const std::string& what) {
        error = where + field + ": " + what;
        return std::nullopt;
    };
    if (!j.is_object()) return fail("", "expected an object");
    AnimationCurve c;
    if (auto it = j.find("path"); it != j.end()) {
        if (!it->is_string()) return fail(".path", "expected a child path");
        c.path = it->get<std::string>();
        // "." is stored as an empty path because `ClipSampler::apply` takes only an empty path to
        // mean the root itself.
        if (c.path == ".") c.path.clear();
    }
    auto prop = j.find("property");
    if (prop == j.end() || !prop->is_string()) return fail(".property", "expected one of alpha, color, position, scale, rotation, size");
    bool known = false;
    for (auto& p : kProps)
        if (*prop == p.name) {
            c.property = p.prop;
            known = true;
        }
    if (!known) return fail(".property", "unknown property " + prop->dump());
    if (auto it = j.find("ease"); it != j.end()) {
        auto e = it->is_string() ? easeFromName(it->get<std::string>()) : std::nullopt;
        if (!e) return fail(".ease", "unknown easing " + it->dump());
        c.ease = *e;
    }
    auto keys = j.find("keys");
    // An empty list is refused here because `fromJson` later calls `keys.back()` on every curve.
    if (keys == j.end() || !keys->is_array() || keys->empty()) return fail(".keys", "expected a list of [time, value]");
    for (size_t i = 0; i < keys->size(); ++i) {
        const json& k = (*keys)[i];
        std::string kw = ".keys[" + std::to_string(i) + "]";
        // The pointers let the array form and the object form share the checks below.
        const json* t = nullptr;
        const json* v = nullptr;
        if (k.is_array() && k.size() == 2) {
            t = &k[0];
            v = &k[1];
        } else if (k.is_object() && k.contains("time") && k.contains("value")) {
            t = &k["time"];
            v = &k["value"];
        } else {
            return fail(kw, "expected [time, value]");
        }
        // The type test must come first, as `get<float>` throws on a string.
        if (!t->is_number() || t->get<float>() < 0) return fail(kw, "expected a time of 0 or more seconds");
        ClipKey key;
        key.time = t->get<float>();
        if (!readValue(c.property, *v, key.value))
            return fail(kw, std::string("expected ") + expected(c.property) + ", got " + v->dump());
        c.keys.push_back(key);
    }
    // Stable, so keys with the same time keep their written order and can form a jump: with [0,
    // 0], [1, 0], [1, 5], [2, 5] the value is 0 until just before 1 and 5 from 1 on.
    std::stable_sort(c.keys.begin(), c.keys.end(), [](const ClipKey& a, const ClipKey& b) { return a.time < b.time; });
    return c;
}

// Builds curves for the built-in clips without the checks or the sorting of `readCurve`, so pass
// at least one key, in time order.
AnimationCurve curve(ClipProperty p, std::string path, Ease e, std::vector<ClipKey> keys) {
    AnimationCurve c;
    c.property = p;
    c.path = std::move(path);
    c.ease = e;
    c.keys = std::move(keys);
    return c;
}
}  // namespace

// The two end tests leave `t` strictly between the first and last key, so `upper_bound` finds a
// key that has another before it and `hi - 1` is valid. With linear keys 0 → 10 and 2 → 30, t =
// 0.5 gives u = 0.25 and the value 15.
std::array<float, 4> AnimationCurve::sample(float t) const {
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const ClipKey& k) { return x < k.time; });
    auto lo = hi - 1;
    float span = hi->time - lo->time;
    // The `eng::` is needed because the member `ease` hides the function of that name here.
    float u = span > 0 ? eng::ease(ease, (t - lo->time) / span) : 1.f;
    std::array<float, 4> out{};
    for (int i = 0; i < 4; ++i) out[i] = lerp(lo->value[i], hi->value[i], u);
    return out;
}

// With length 2 and t = 5, Once gives 2 and Loop gives 1. PingPong folds over 4 seconds: t = 3 is
// on the way back and gives 4 - 3 = 1. The length test comes first because `fmod` by zero would
// give NaN.
float AnimationClip::localTime(float t) const {
    if (length <= 0) return 0;
    switch (wrap) {
        case WrapMode::Once: return std::min(t, length);
        case WrapMode::Loop: return std::fmod(t, length);
        case WrapMode::PingPong: {
            float m = std::fmod(t, 2 * length);
            return m <= length ? m : 2 * length - m;
        }
    }
    return t;
}

std::optional<AnimationClip> AnimationClip::fromJson(const json& j, std::string& error) {
    if (!j.is_object()) {
        error = "expected a clip object";
        return std::nullopt;
    }
    AnimationClip clip;
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string()) {
            error = "name: expected a string";
            return std::nullopt;
        }
        clip.name = it->get<std::string>();
    }
    if (auto it = j.find("wrap"); it != j.end()) {
        std::string w = it->is_string() ? it->get<std::string>() : "";
        if (w == "once") clip.wrap = WrapMode::Once;
        else if (w == "loop") clip.wrap = WrapMode::Loop;
        else if (w == "pingPong") clip.wrap = WrapMode::PingPong;
        else {
            error = "wrap: expected \"once\", \"loop\" or \"pingPong\", got " + it->dump();
            return std::nullopt;
        }
    }
    if (auto it = j.find("curves"); it != j.end()) {
        if (!it->is_array()) {
            error = "curves: expected a list";
            return std::nullopt;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            // One bad curve rejects the whole clip; `error` already holds the full field path from
            // `readCurve`.
            auto c = readCurve((*it)[i], "curves[" + std::to_string(i) + "]", error);
            if (!c) return std::nullopt;
            clip.curves.push_back(std::move(*c));
        }
    }
    // The default length is the latest last key of all curves. With no curves it is 0, so
    // `localTime` stays at 0 and a "once" clip is over immediately. An explicit `length` replaces
    // it, even when shorter than the keys.
    float last = 0;
    for (auto& c : clip.curves) last = std::max(last, c.keys.back().time);
    clip.length = last;
    if (auto it = j.find("length"); it != j.end()) {
        if (!it->is_number() || it->get<float>() < 0) {
            error = "length: expected seconds (0 or more)";
            return std::nullopt;
        }
        clip.length = it->get<float>();
    }
    return clip;
}

namespace clips {

AnimationClip fadeIn() {
    AnimationClip c;
    c.name = "FadeIn";
    c.length = kFadeSeconds;
    c.curves.push_back(curve(ClipProperty::Alpha, "", Ease::OutQuad, {{0, {0, 0, 0, 0}}, {kFadeSeconds, {1, 0, 0, 0}}}));
    return c;
}

AnimationClip fadeOut() {
    AnimationClip c;
    c.name = "FadeOut";
    c.length = kFadeSeconds;
    c.curves.push_back(curve(ClipProperty::Alpha, "", Ease::OutQuad, {{0, {1, 0, 0, 0}}, {kFadeSeconds, {0, 0, 0, 0}}}));
    return c;
}

// Both keys carry the colour of `rest`, so only the alpha moves. It ends at `rest.a` rather than
// 1, which lets a half-transparent graphic return to its own alpha.
AnimationClip colorFadeIn(Color rest) {
    AnimationClip c;
    c.name = "ColorFadeIn";
    c.length = kColorFadeSeconds;
    c.curves.push_back(curve(ClipProperty::Color, "", Ease::OutQuad,
                             {{0, {rest.r, rest.g, rest.b, 0}}, {kColorFadeSeconds, {rest.r, rest.g, rest.b, rest.a}}}));
    return c;
}

bool isBuiltin(std::string_view name) { return name == "FadeIn" || name == "FadeOut" || name == "ColorFadeIn"; }

const char* propertyName(ClipProperty p) {
    for (auto& n : kProps)
        if (n.prop == p) return n.name;
    return "?";
}

}  // namespace clips

// With a CanvasGroup the graphics keep their own alphas. Without one each alpha is overwritten,
// not multiplied: graphics at 0.3 and 1 both become 0.5 for alpha 0.5.
void setHierarchyAlpha(SceneObject& obj, float alpha) {
    if (auto* group = obj.getComponent<CanvasGroup>()) {
        group->alpha = alpha;
        return;
    }
    for (Graphic* g : obj.getComponentsInChildren<Graphic>(true)) g->color.a = alpha;
}

void setGraphicsColor(SceneObject& obj, Color c) {
    for (Graphic* g : obj.getComponents<Graphic>()) g->color = c;
}

void ClipSampler::forget() {
    bound_ = nullptr;
    targets_.clear();
    warned_.clear();
}

void ClipSampler::apply(const AnimationClip& clip, SceneObject& root, float t) {
    // The binding is recognised by the clip's address and curve count alone. Call `forget` before
    // using the sampler with another root, or after changing a curve's path in place.
    if (bound_ != &clip || targets_.size() != clip.curves.size()) {
        bound_ = &clip;
        targets_.assign(clip.curves.size(), Ref<SceneObject>());
        warned_.assign(clip.curves.size(), false);
    }
    for (size_t i = 0; i < clip.curves.size(); ++i) {
        const AnimationCurve& c = clip.curves[i];
        SceneObject* target = targets_[i].get();
        // A curve without a target searches again on each call, so a child added later is picked
        // up; the warning is still given only once per binding.
        if (!target) {
            target = c.path.empty() ? &root : root.find(c.path);
            targets_[i].reset(target);
        }
        if (!target) {
            if (!warned_[i]) {
                warned_[i] = true;
                log::warning("Animation \"" + clip.name + "\" on " + root.path() + ": no child \"" + c.path + "\"");
            }
            continue;
        }
        // Curves are written in clip order, so when two set the same property of one target, the
        // later one wins.
        auto v = c.sample(t);
        RectTransform& r = target->rect;
        switch (c.property) {
            case ClipProperty::Alpha: setHierarchyAlpha(*target, v[0]); break;
            case ClipProperty::Color: setGraphicsColor(*target, {v[0], v[1], v[2], v[3]}); break;
            case ClipProperty::Position: r.anchoredPosition = {v[0], v[1]}; break;
            case ClipProperty::Scale: r.localScale = {v[0], v[1]}; break;
            case ClipProperty::Rotation: r.rotation = v[0]; break;
            case ClipProperty::Size: r.sizeDelta = {v[0], v[1]}; break;
        }
    }
}

}  // namespace eng
