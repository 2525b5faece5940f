// The pieces of the frame that live in the UI and audio modules, as the application calls them.
// engine/app/UiHooks.cpp binds them to engine/ui and engine/audio.
#pragma once
#include "engine/core/Math.h"

namespace eng {
class Renderer;
class SceneObject;
}

namespace eng::ui {

struct FrameHooks {
    void processInput();            // pointer events to the topmost targets
    void layout();                  // rect transforms, canvases, layout groups
    void render(Renderer& r);       // canvases in sorting order
    SceneObject* raycast(Vec2 p);   // topmost pointer target at a screen point
    void useRecordingAudio();
    void useDeviceAudio();
};
FrameHooks& hooks();

}  // namespace eng::ui
