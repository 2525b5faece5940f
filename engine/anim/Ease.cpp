/*
 * Maps a progress to an eased progress, and easing names to kinds and back. `ease` clamps its
 * input, answers both ends directly and uses one formula per kind in between. The two name
 * functions search the same constant table from opposite sides.
 */
#include "engine/anim/Ease.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace eng {
namespace {
constexpr float kPi = std::numbers::pi_v<float>;
// Sets the overshoot of the Back kinds: OutBack peaks at about 1.1, near t = 0.58.
constexpr float kBack = 1.70158f;

// Four parabolas of equal curvature, shifted so that neighbours meet at 1: at t = 1/d the first
// gives 7.5625 / 2.75² = 1. The later ones dip to 0.75, 0.9375 and 0.984375.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

struct Named {
    const char* name;
    Ease kind;
};
// A new kind needs an entry here as well as a case in `ease`; without one, `easeName` answers
// "linear" for it.
constexpr Named kNames[] = {
    {"linear", Ease::Linear},       {"inQuad", Ease::InQuad},         {"outQuad", Ease::OutQuad},
    {"inOutQuad", Ease::InOutQuad}, {"inCubic", Ease::InCubic},       {"outCubic", Ease::OutCubic},
    {"inOutCubic", Ease::InOutCubic}, {"inSine", Ease::InSine},       {"outSine", Ease::OutSine},
    {"inOutSine", Ease::InOutSine}, {"inBack", Ease::InBack},         {"outBack", Ease::OutBack},
    {"inOutBack", Ease::InOutBack}, {"outElastic", Ease::OutElastic}, {"outBounce", Ease::OutBounce},
    {"smooth", Ease::Smooth},       {"step", Ease::Step},
};

// The sizes are compared first because `std::equal` reads as many characters of `b` as `a` has.
// `tolower` is undefined for negative values, hence the casts.
bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

float ease(Ease kind, float t) {
    t = std::clamp(t, 0.f, 1.f);
    // The ends are exact for every kind, whatever the rounding of the formulas in between.
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    switch (kind) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: { float u = 1 - t; return 1 - u * u * u; }
        case Ease::InOutCubic: { float u = 1 - t; return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u; }
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return 0.5f * (1 - std::cos(t * kPi));
        case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
        case Ease::OutBack: { float u = t - 1; return 1 + u * u * ((kBack + 1) * u + kBack); }
        case Ease::InOutBack: {
            constexpr float c = kBack * 1.525f;
            if (t < 0.5f) return (4 * t * t * ((c + 1) * 2 * t - c)) / 2;
            float u = 2 * t - 2;
            return (u * u * ((c + 1) * u + c) + 2) / 2;
        }
        case Ease::OutElastic:
            // A sine around 1 with a period of 0.3, shrinking by 2^(-10t): at t = 0.5 its factor
            // is 1/32.
            return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
        case Ease::OutBounce: return outBounce(t);
        case Ease::Smooth: return t * t * (3 - 2 * t);
        // Only 0 < t < 1 gets here; the jump to 1 comes from the end test above.
        case Ease::Step: return 0.f;
    }
    return t;
}

std::optional<Ease> easeFromName(std::string_view name) {
    for (const auto& n : kNames)
        if (equalNoCase(n.name, name)) return n.kind;
    return std::nullopt;
}

const char* easeName(Ease kind) {
    for (const auto& n : kNames)
        if (n.kind == kind) return n.name;
    return "linear";
}

}  // namespace eng
