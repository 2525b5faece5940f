/*
 * Forwards the camera's calls to Screen, which holds the orthographic size, so there is no second
 * copy to keep in step.
 */
#include "engine/physics/Camera.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"

namespace eng {

float Camera::orthographicSize() { return Screen::orthographicSize; }

void Camera::setOrthographicSize(float size) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(size > 0)) {
        log::error("Camera: orthographic size must be above 0, got " + std::to_string(size));
        return;
    }
    Screen::orthographicSize = size;
}

Vec2 Camera::screenToWorldPoint(Vec2 screen) { return Screen::screenToWorld(screen); }
Vec2 Camera::worldToScreenPoint(Vec2 world) { return Screen::worldToScreen(world); }
float Camera::pixelsPerUnit() { return Screen::pixelsPerWorldUnit(); }

Rect Camera::visibleWorldRect() {
    Vec2 h = Screen::worldHalfExtent();
    // Half extents of 8 and 5 give {-8, -5, 16, 10}.
    return {-h.x, -h.y, 2 * h.x, 2 * h.y};
}

}  // namespace eng
