// The rectangle every scene object carries: anchors, pivot, position and size as in a y-up UI
// system. Units are the parent's: canvas units under a canvas (1080×1920 reference), world units
// (10 tall on screen) for objects outside any canvas. The layout pass (engine/ui/Layout.h) fills
// the computed part every frame; game code reads it and writes the authored part.
#pragma once
#include <cstdint>

#include "engine/core/Math.h"

namespace eng {

struct RectTransform {
    // Authored.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 localScale{1, 1};
    float rotation = 0;  // degrees, counter-clockwise

    // Computed by the layout pass.
    Rect localRect;          // relative to the pivot, in the parent's units (x, y = bottom-left corner)
    Rect screenRect;         // on screen in pixels, origin top-left (axis-aligned bounds, scale included)
    Vec2 worldPosition;      // the pivot in world units (camera space, origin at the screen centre, y up)
    float worldScale = 1;    // world units per own unit (canvas units → world units under a canvas)
    bool laidOut = false;

    // What the layout pass last computed the fields above from, so that it computes again only what
    // changed (engine/ui/Layout.cpp). Not for game code. A copied rectangle starts without one.
    struct LayoutMemo {
        float authored[13] = {};        // anchorMin .. rotation, as laid out
        float toWorld[6] = {};          // own units → world units
        const void* parent = nullptr;   // the parent object it was laid out under,
        uint64_t parentStamp = 0;       //   and that parent's stamp then
        uint64_t stamp = 0;             // unique to each computation, so children can tell
        const void* canvas = nullptr;   // the root canvas above (an engine::Canvas)
        bool inCanvas = false;
        bool valid = false;
        // What this object and the active objects below it covered on screen at their last layout
        // (each rectangle widened by its own size on every side, for text running over its box), so
        // that a subtree wholly clipped away by a mask can be passed over.
        Rect reach;
        bool reachKnown = false;
        LayoutMemo() = default;
        LayoutMemo(const LayoutMemo&) {}
        LayoutMemo& operator=(const LayoutMemo&) {
            valid = false;
            return *this;
        }
    } layoutMemo;

    void setAnchors(Vec2 min, Vec2 max) { anchorMin = min; anchorMax = max; }
    // Stretches over the whole parent.
    void stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }
    Vec2 size() const { return localRect.size(); }
};

}  // namespace eng
