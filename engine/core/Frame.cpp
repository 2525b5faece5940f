/*
 * Runs one frame by calling the optional phase callbacks and the world's passes in a fixed order,
 * with a second layout only when something may have moved.
 */
#include "engine/core/Frame.h"

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace eng {

void runFrame(float dt, const FramePhases& phases, bool draw) {
    if (phases.platform) phases.platform();
    Time::advance(dt);
    if (phases.input) phases.input();

    World& w = World::get();
    w.runStarts();
    w.runUpdates();
    tasks::resume(tasks::Phase::Frame);
    if (phases.layout) phases.layout();
    // Sampled after the first layout, so code run or shape changes made by rendering, end-of-frame
    // tasks or deferred work bring on the second one.
    const uint64_t ranBefore = detail::codeRuns, shapeBefore = SceneObject::shapeVersion();
    if (draw && phases.render) phases.render();
    tasks::resume(tasks::Phase::EndOfFrame);
    Input::get().endFrame();
    w.runDeferred();
    // Rectangles change only through code or a change of the tree's shape.
    if (phases.layout && (detail::codeRuns != ranBefore || SceneObject::shapeVersion() != shapeBefore)) phases.layout();
}

}  // namespace eng
