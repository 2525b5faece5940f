// One frame of the engine. `runFrame` is the only place the frame order is written: the application,
// the automation driver, the test harness and the test fixtures all run their frames through it,
// and the modules above core fill in the phases that are theirs.
//
// Frame order:
//   1. platform events and input          phases.platform, then game time advances by `dt`, then
//                                          phases.input (io and service polls, UI pointer events)
//   2. creation and enabling of newly active objects: not a phase of its own; awake() and onEnable()
//      run at once wherever an object becomes active in the hierarchy (during any phase)
//   3. before the first frame              start() of components enabled since the last frame
//   4. every-frame updates                 update(), in hierarchy order
//   5. waiting tasks                       tasks waiting for the next frame, seconds or a condition
//   6. layout                              phases.layout
//   7. render                              phases.render, only when `draw` is on
//   8. end-of-frame tasks                  then this frame's key and pointer edges are cleared
//   9. deferred work                       destroys that are due, then a pending scene load
//  10. layout again                        phases.layout, so objects made by deferred work have
//                                          rectangles before anyone reads them between frames; only
//                                          when code ran (a callback, a task step) or the tree
//                                          changed shape since step 6, as nothing else moves objects
// A phase left empty is skipped. Main thread only.
#pragma once
#include <functional>

namespace eng {

struct FramePhases {
    std::function<void()> platform;  // before time advances: window events, key and pointer edges
    std::function<void()> input;     // after time advances: background work handed back, pointer events
    std::function<void()> layout;
    std::function<void()> render;
};

// Runs one whole frame of `dt` seconds (real time; game time advances by dt times Time::timeScale).
void runFrame(float dt, const FramePhases& phases, bool draw);

}  // namespace eng
