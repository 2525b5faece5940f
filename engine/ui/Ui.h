// The 2D UI in one include: canvases and scaling, rectangles and the layout pass, images, texts,
// buttons, layout groups, scroll lists, event triggers, the pointer event system and the render pass.
//
// Each frame (engine/core/Frame.h) runs EventSystem::get().process() in the input phase, ui::layout()
// in the layout phases and ui::render(renderer) when it draws; ui::framePhases() gives the first two.
// Everything here runs on the main thread.
#pragma once
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFrame.h"
#include "engine/ui/UiRender.h"
