// The local ads stand-in's on-screen part: a full-screen "video" with a countdown and, for
// skippable placements, a Skip button. It sits on its own canvas above everything and survives
// scene loads while it shows.
#pragma once
#include <memory>

namespace eng {
class LocalAdsProvider;
// Installs the overlay as the presenter of `provider`.
void attachAdOverlay(LocalAdsProvider& provider);
}  // namespace eng
