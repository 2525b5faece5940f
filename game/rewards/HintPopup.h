// HintPopup — the board's hints popup (authored inactive under the board's canvas).
//
// `buttons` [0], [1], [2] are the three hint buttons, each with a child "Text" (a localized label)
// and a child "Image/cost" (the price); [3] is the get-coins button, which turns the popup to its
// video side: the child "ADcanvas" (holding a reward button, AdManager) is shown and the animator
// plays "adFlip"; "ADcanvas/Back" turns it back ("adFlipBack"). Without video ads in the settings,
// or without a video side, the get-coins button is hidden. The popup's own button (the dimmed
// background), close buttons at "Panel/Close" and "ADcanvas/Close" when the look has them, and
// Escape (the close button of the hints side, the back button of the video side) close it. On choose-an-answer
// levels the three hints are the answer hints (remove one, remove two, a chance to mistake); with
// sharing on and a platform that can hand a picture over (BoardModes::canShare), a share button sits
// first in the popup and closes it with a share request that the board carries out; it belongs to
// the hints side, hidden while the video side is shown.
//
// With `markUnaffordableHints` a hint the balance does not cover says so: the price "Image" of its
// button is dimmed, the button's child "NotEnough" (a line with the text key not_enough_coins) is
// shown and the lower edge of its label "Text" rises by that line's height; and while any hint is unaffordable and
// a video can be watched for coins (AdManager::CanWatchNow), the get-coins button shows its child
// "Offer" (its look as the offered action). Buttons that are not interactable (sold, or not on offer
// on this level) are never marked. The marks follow the balance while the popup is open, so coins a
// video brings lift them at once. Without the setting, or without those children, hints look alike.
//
// The board is paused while the popup is open. The first opening fills the prices and binds the
// buttons (OnHintPopupClicked, answered by the level state and the board controller); later
// openings refresh availability, and the prices only when `needRestart` was set.
#pragma once
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "game/board/HintPopupButtons.h"

// `buttons`, `OnHintPopupClicked` and `needRestart` come from HintPopupButtons.
class HintPopup : public eng::Component, public HintPopupButtons {
    ENG_COMPONENT(HintPopup)
public:

    void reflect(eng::FieldVisitor& f) override;

    // Closes the popup (deactivates it).
    void Close();
    // Turns the popup to its video side, or back to the hints.
    void Flip(bool toVideoSide);
    eng::Button* shareButton() const { return share.get(); }

protected:
    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void onDisable() override;

private:
    // Marks the hints the balance does not cover and offers the video (see above).
    void refreshAffordability();
    void markHint(size_t i, bool unaffordable);

    eng::CompRef<eng::Button> share;
    std::array<int, 3> marked_{-1, -1, -1};  // per hint button: -1 not yet set, 0 plain, 1 marked
    std::array<float, 3> labelBottom_{};     // the labels' authored lower anchors
    int offered_ = -1;                       // the get-coins button's offer: -1 not yet set, 0 off, 1 on
};
