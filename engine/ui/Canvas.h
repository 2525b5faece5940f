// Canvases, the reference-resolution scaler, canvas groups and rectangular masks.
//
// A `Canvas` on an object outside any other canvas makes it a root canvas: it covers the screen and
// everything below it is in canvas units (engine/ui/Layout.h). Root canvases draw in `sortingOrder`
// (lower first; equal orders in hierarchy order), each in hierarchy order inside (later siblings on
// top). A canvas nested in another draws with its parent unless `overrideSorting` is on; then its
// subtree is a layer of its own at its `sortingOrder` (a tutorial arrow over a popup).
//
// Objects outside every canvas are world objects; their graphics draw beneath all canvases and are
// not pointer targets (pointer queries on world objects go through colliders).
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Canvas : public Component {
    ENG_COMPONENT(Canvas)
public:
    int sortingOrder = 0;
    bool overrideSorting = false;  // nested canvases only

    void reflect(FieldVisitor& f) override;
    // No enabled Canvas above this one.
    bool isRootCanvas() const;
};

// Scales a root canvas with the screen (on the root canvas's object; ignored elsewhere).
// Scale factor s (screen pixels per canvas unit), with screen size (W, H) and reference (w, h):
//   MatchWidthOrHeight: s = 2^lerp(log2(W/w), log2(H/h), matchWidthOrHeight)
//                       (0: the canvas is always w units wide; 1: always h units tall)
//   Expand:             s = min(W/w, H/h)   (the reference area always fits inside the canvas)
//   Shrink:             s = max(W/w, H/h)
class CanvasScaler : public Component {
    ENG_COMPONENT(CanvasScaler)
public:
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    Vec2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;  // 0..1

    void reflect(FieldVisitor& f) override;
    // Pixels per canvas unit for a screen of `screenPixels`. A non-positive reference side counts as 1.
    float scaleFactorFor(Vec2 screenPixels) const;
};

// Opacity and input switches for a subtree. Alphas multiply down the hierarchy; a group with
// `ignoreParentGroups` starts afresh. `interactable` off makes every control below non-interactable
// (they also draw their disabled look); `blocksRaycasts` off lets the pointer pass through every
// graphic below as if they were not there.
class CanvasGroup : public Component {
    ENG_COMPONENT(CanvasGroup)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void reflect(FieldVisitor& f) override;
};

// Clips the drawing and the pointer hits of every graphic below this object to this object's
// rectangle on screen (axis-aligned). Nested masks intersect. A scroll list's viewport carries one.
class RectMask : public Component {
    ENG_COMPONENT(RectMask)
public:
    void reflect(FieldVisitor& f) override;
};

namespace ui {
// What the canvas groups above (and on) an object say, combined.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState groupStateAt(const SceneObject& obj);
}  // namespace ui

}  // namespace eng
