// The hints popup as the board sees it: the three hint buttons the level prices and the board binds.
// The popup itself (game/rewards/HintPopup.h) is one; its first opening raises OnHintPopupClicked
// with itself, answered by the level state (prices) and the board controller (button handlers).
#pragma once
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Button.h"

struct HintPopupButtons {
    // [0], [1], [2]: the three hint buttons, each with a child "Image/cost" for the price; [3]: the
    // get-coins button.
    std::vector<eng::CompRef<eng::Button>> buttons;

    // Asks the subscribers to fill the popup.
    static inline eng::Event<HintPopupButtons*> OnHintPopupClicked;
    // The popup must refresh its prices at its next opening.
    static inline bool needRestart = false;
};
