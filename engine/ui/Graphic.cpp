/*
 * Tests points against the laid-out screen rectangle; without a layout nothing hits.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"

namespace eng {

bool Graphic::hitTest(Vec2 screenPoint) const {
    const SceneObject* o = object();
    return o && o->rect.laidOut && o->rect.screenRect.contains(screenPoint);
}

}  // namespace eng
