// EncreaseTapArea — a touch area larger than the control it is placed on (a small round button
// that is hard to hit with a thumb).
//
// When created it adds a child "Button Hit Zone": an invisible rectangle of `width` × `height`
// canvas units centred on the control, with an event trigger that hands every press, release and
// click on it (and the pointer entering and leaving, for the pressed tint) to the control's own
// object, whose handlers then run as if the control itself had been touched. The area is never
// smaller than the control: a smaller authored size is raised to the control's own. Later changes of
// `width` and `height` do not resize a zone already built.
#pragma once
#include "engine/core/Component.h"

class EncreaseTapArea : public eng::Component {
    ENG_COMPONENT(EncreaseTapArea)
public:
    static constexpr const char* kZoneName = "Button Hit Zone";

    float width = 0;
    float height = 0;

    void reflect(eng::FieldVisitor& f) override;

protected:
    void awake() override;
};
