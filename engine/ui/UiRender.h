// The UI's render pass: every graphic on screen, back to front.
//
// Order: graphics of world objects (outside any canvas) first, in hierarchy order; then the canvas
// layers by sorting order (root canvases and nested canvases with overrideSorting; equal orders in
// hierarchy order), each in hierarchy order. Every graphic gets the combined CanvasGroup alpha, the
// screen pixels per own unit of its object and the intersection of the RectMasks above it as its
// clip (set on the renderer before its draw). Only active, enabled graphics draw. Uses the
// rectangles of this frame's layout pass, so call it after ui::layout().
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Math.h"

namespace eng {
class Renderer;
class Graphic;
struct DrawContext;
}

namespace eng::ui {

void render(Renderer& renderer);

// The drawing order render() uses, for tools and tests: `fn` gets each graphic with its context,
// back to front, plus whether it lies in a canvas and is open to pointer hits (group and mask wise).
struct DrawItem {
    Graphic* graphic;
    float alpha;
    float pixelsPerUnit;
    std::optional<Rect> clip;
    bool inCanvas;
    bool raycastable;  // under no CanvasGroup with blocksRaycasts off
};
std::vector<DrawItem> drawList();

// Forgets per-run state of the UI module (event system, cached lookups); tests call it with
// World::reset().
void reset();

}  // namespace eng::ui
