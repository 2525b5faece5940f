// Readable text on the board's level colour.
//
// The board draws one of the maker's level colours (`GameSettings::colors`) behind its letter tiles,
// and the level-complete popup fills its background with it. Text on it takes the first of the
// maker's `levelTextColors` that is readable there (WCAG AA: 4.5:1), so one palette can mix light
// and dark level colours; with no `levelTextColors` every text keeps its authored colour. The board
// and the content tool's validator share these rules, so what the validator accepts is what the
// board shows.
#pragma once
#include <span>

#include "engine/core/Math.h"

namespace LevelColors {

// WCAG AA for normal-size text.
inline constexpr float kMinimumContrast = 4.5f;

// The first of `candidates` reaching kMinimumContrast against `background`, else the one with the
// most contrast (the first of equals); `authored` when there are no candidates. Alpha is ignored.
eng::Color TextOn(const eng::Color& background, std::span<const eng::Color> candidates, const eng::Color& authored);

// Black or white at `alpha`, whichever lies away from `text` as seen on `background` (black behind
// light text): shadows, rays and panels drawn between the level colour and its text take it, so they
// only ever add contrast.
eng::Color ShadeBehind(const eng::Color& text, const eng::Color& background, float alpha);

}  // namespace LevelColors
