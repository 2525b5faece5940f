// The orthographic main camera: it looks at the world origin and shows 2 × orthographicSize world
// units from the bottom of the screen to the top (10 by default), y up; screen points are pixels
// from the top-left, y down (engine/core/Screen.h holds the numbers).
#pragma once
#include "engine/core/Math.h"

namespace eng {

struct Camera {
    static float orthographicSize();
    static void setOrthographicSize(float size);
    // Screen pixels (top-left origin) → world units.
    static Vec2 screenToWorldPoint(Vec2 screen);
    // World units → screen pixels (top-left origin).
    static Vec2 worldToScreenPoint(Vec2 world);
    // Screen pixels per world unit at the current screen height.
    static float pixelsPerUnit();
    // The part of the world the screen shows (x, y: lower-left corner).
    static Rect visibleWorldRect();
};

}  // namespace eng
