/*
 * Binds the frame's input and layout phases to the event system and layout().
 */
#include "engine/ui/UiFrame.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/Layout.h"

namespace eng::ui {

FramePhases framePhases() {
    FramePhases p;
    p.input = [] { EventSystem::get().process(); };
    p.layout = [] { layout(); };
    return p;
}

}  // namespace eng::ui
