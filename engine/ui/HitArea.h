// HitArea: an invisible graphic. It draws nothing and receives pointer hits over its rectangle, so
// a control can take touches over a larger area than it shows (a hit zone that passes its events on
// with ui::execute, see Pointer.h).
#pragma once
#include "engine/ui/Graphic.h"

namespace eng {

class HitArea : public Graphic {
    ENG_COMPONENT(HitArea)
public:
    void draw(Renderer&, const DrawContext&) override {}
};

}  // namespace eng
