#include "engine/core/Contrast.h"

#include <cmath>

namespace eng {

namespace {

float linear(float c) {
    c = std::clamp(c, 0.f, 1.f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// What the screen shows: the colour rounded to bytes.
Color quantised(const Color& c) {
    return Color::bytes(Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b), Color::toByte(c.a));
}

}  // namespace

float relativeLuminance(const Color& c) {
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float contrastRatio(const Color& a, const Color& b) {
    const float la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color composite(const Color& top, const Color& below) {
    const float t = std::clamp(top.a, 0.f, 1.f);
    // Weighted this way an opaque top comes back exactly.
    auto mix = [t](float over, float under) { return over * t + under * (1 - t); };
    return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 1};
}

Color shadeToContrast(const Color& ink, const Color& background, float ratio) {
    if (contrastRatio(quantised(ink), background) >= ratio) return ink;
    // Black against a background gives more contrast than white exactly when the background's
    // luminance is above the point where both give the same ratio.
    const bool darken = contrastRatio(Color::black(), background) >= contrastRatio(Color::white(), background);
    Color target = darken ? Color::black() : Color::white();
    target.a = ink.a;
    // The ratio grows steadily with the distance moved, so halving the interval finds the shortest
    // move; `hi` always reaches the ratio (or is the end itself).
    float lo = 0, hi = 1;
    for (int i = 0; i < 24; ++i) {
        const float mid = (lo + hi) / 2;
        if (contrastRatio(quantised(lerp(ink, target, mid)), background) >= ratio)
            hi = mid;
        else
            lo = mid;
    }
    return quantised(lerp(ink, target, hi));
}

}  // namespace eng
