/*
 * Chooses text and shade colours for a background from contrast ratio and relative luminance,
 * keeping no state between calls.
 */
#include "game/data/LevelColors.h"

#include "engine/core/Contrast.h"

namespace LevelColors {

eng::Color TextOn(const eng::Color& background, std::span<const eng::Color> candidates, const eng::Color& authored) {
    if (candidates.empty()) return authored;
    const eng::Color* best = &candidates.front();
    for (const eng::Color& c : candidates) {
        const float ratio = eng::contrastRatio(c, background);
        if (ratio >= kMinimumContrast) return c;
        // Strictly greater keeps the earlier of equals: ratios 2, 3, 3 return the second
        // candidate.
        if (ratio > eng::contrastRatio(*best, background)) best = &c;
    }
    return *best;
}

eng::Color ShadeBehind(const eng::Color& text, const eng::Color& background, float alpha) {
    // Equal luminance counts as dark text and gives white.
    eng::Color shade = eng::relativeLuminance(text) > eng::relativeLuminance(background) ? eng::Color::black()
                                                                                           : eng::Color::white();
    shade.a = alpha;
    return shade;
}

}  // namespace LevelColors
