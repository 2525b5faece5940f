// DescriptionButton — the button of a level-complete popup that shows the solved picture's
// description (LevelManager::imageDescription).
//
// When created it asks for the tutorial pointer `education_description` at itself. A tap opens the
// template "Description" (a box with a text child) under the popup that holds the button's row
// (its grandparent, or above that past any ancestor a layout group arranges), 500 units higher on the simplified popup; puts the description in the box's
// first text and plays "blup". The button then stops being interactable: the description shows once
// per popup. The box sits over the popup until the popup goes; a tap on it (when it carries a button)
// puts it away, so the picture under it can be seen again.
#pragma once
#include "engine/core/Component.h"

class DescriptionButton : public eng::Component {
    ENG_COMPONENT(DescriptionButton)
public:
    static constexpr const char* kTemplate = "Description";
    static constexpr float kSimplifiedLift = 500;

    void ShowDescription();

protected:
    void awake() override;
};
