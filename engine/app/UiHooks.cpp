#include "engine/app/UiHooks.h"

namespace eng::ui {

FrameHooks& hooks() {
    static FrameHooks h;
    return h;
}

void FrameHooks::processInput() {}
void FrameHooks::layout() {}
void FrameHooks::render(Renderer&) {}
SceneObject* FrameHooks::raycast(Vec2) { return nullptr; }
void FrameHooks::useRecordingAudio() {}
void FrameHooks::useDeviceAudio() {}

}  // namespace eng::ui
