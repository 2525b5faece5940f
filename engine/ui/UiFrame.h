// The UI's part of a frame (engine/core/Frame.h): the pointer events in the input phase and the
// layout pass in the layout phases. Drawing needs a renderer and stays with the caller.
#pragma once
#include "engine/core/Frame.h"

namespace eng::ui {

FramePhases framePhases();

}  // namespace eng::ui
