// The 2D UI in one include: canvases and scaling, rectangles and the layout pass, images, texts,
// buttons, layout groups, scroll lists, event triggers, the pointer event system and the render pass.
//
// The main loop drives it once per frame (engine/core/World.h):
//   input fed → EventSystem::get().process() → updates and tasks → ui::layout() → ui::render(renderer)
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
#include "engine/ui/UiRender.h"
