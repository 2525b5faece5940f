// Contrast between colours as the Web Content Accessibility Guidelines (WCAG 2) measure it.
//
// Colours are read as sRGB (a Color's channels are the 0..1 form of the bytes a picture or a
// "#RRGGBB" field holds); alpha is ignored unless a function says otherwise. Pure functions.
#pragma once
#include "engine/core/Math.h"

namespace eng {

// Relative luminance: 0 for black, 1 for white.
float relativeLuminance(const Color& c);

// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white; symmetric.
float contrastRatio(const Color& a, const Color& b);

// `top` drawn over an opaque `below` at `top`'s alpha; the result is opaque.
Color composite(const Color& top, const Color& below);

// `ink` (its alpha kept) moved toward black, or toward white when `background` is dark, just far
// enough that its 8-bit form reaches `ratio` against `background`. `ink` itself when it already
// does; plain black or white when even that falls short.
Color shadeToContrast(const Color& ink, const Color& background, float ratio);

}  // namespace eng
