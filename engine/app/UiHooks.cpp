/*
 * Binds the application's frame steps to the UI event system, layout, rendering and raycast, and
 * selects the audio backend together with the source of the driver's sound report.
 */
#include "engine/app/UiHooks.h"

#include "engine/app/Main.h"
#include "engine/audio/Audio.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiRender.h"

namespace eng::ui {

FrameHooks& hooks() {
    static FrameHooks h;
    return h;
}

void FrameHooks::processInput() { EventSystem::get().process(); }
void FrameHooks::layout() { ui::layout(); }
void FrameHooks::render(Renderer& r) { ui::render(r); }
SceneObject* FrameHooks::raycast(Vec2 p) { return ui::raycast(p); }

void FrameHooks::useRecordingAudio() {
    audio::useRecordingBackend();
    app::soundsProviderSlot() = [] { return audio::takeRecordedJson(); };
}

void FrameHooks::useDeviceAudio() {
    audio::useMixerBackend();  // falls back to the recorder with a warning when there is no device
    // Installed for the device too, since the fallback recorder may be the one receiving the
    // plays.
    app::soundsProviderSlot() = [] { return audio::takeRecordedJson(); };
}

}  // namespace eng::ui
