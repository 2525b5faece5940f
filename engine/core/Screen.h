// The screen in pixels and the orthographic camera that maps world units onto it.
//
// Screen pixels have their origin at the top-left, y down (as windows and the automation driver
// report them). World units have their origin at the screen centre, y up; the camera shows
// `orthographicSize * 2` (10) world units from the bottom edge to the top edge.
#pragma once
#include "engine/core/Math.h"

namespace eng {

struct Screen {
    static inline int width = 1080;
    static inline int height = 1920;
    static inline float orthographicSize = 5.f;

    static float pixelsPerWorldUnit() { return height / (2.f * orthographicSize); }
    static Vec2 worldToScreen(Vec2 w) {
        float ppu = pixelsPerWorldUnit();
        return {width * 0.5f + w.x * ppu, height * 0.5f - w.y * ppu};
    }
    static Vec2 screenToWorld(Vec2 s) {
        float ppu = pixelsPerWorldUnit();
        return {(s.x - width * 0.5f) / ppu, (height * 0.5f - s.y) / ppu};
    }
    // World-space extent of the screen (half width, half height).
    static Vec2 worldHalfExtent() { return {orthographicSize * width / float(height), orthographicSize}; }
};

}  // namespace eng
