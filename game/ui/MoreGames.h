// The more-games list: the start menu's button (the packed template "MoreGamesMenuButton", placed
// when `isMoreGamesEnabled` is on) opens a popup with a scrolling list of the maker's other games
// from the setting `moreGamesItems`, each with its picture, name and description.
//
// MoreGamesButton: its tap plays "blup" and creates the template named by `popupTemplate` under the
// scene's main canvas.
//
// MoreGamesPopup: before its first frame it fills "Scroll View/Viewport/Content" (stretched over
// the viewport) with one instance of the packed template "MoreGamesButton" per game ("Image" the
// picture, "Text1" the name, "Text2" the description in the current language). With h the entry's height, H the content's
// and n the entries, the content grows by (h + 40) × n − H when the entries do not fit (h × n > H):
// a content stretched over the viewport is then (h + 40) × n high, room for the entries 40 apart.
// Tapping an entry opens its link and closes the popup. A game whose link is not http or https is
// left out of the list (logged), so no entry does nothing. `closeButton` (which the escape key presses) closes it.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"

class MoreGamesButton : public eng::Component {
    ENG_COMPONENT(MoreGamesButton)
public:
    std::string popupTemplate = "MoreGamesPopup";  // a template of the packed resources, by name

    void reflect(eng::FieldVisitor& f) override;

protected:
    void start() override;
};

class MoreGamesPopup : public eng::Component {
    ENG_COMPONENT(MoreGamesPopup)
public:
    static constexpr const char* kContent = "Scroll View/Viewport/Content";
    static constexpr float kSpacing = 40;

    eng::CompRef<eng::Button> closeButton;

    void reflect(eng::FieldVisitor& f) override;

    // The content's size delta for `n` entries of height `h` in a content `H` high: grown by
    // (h + 40) × n − H when h × n > H, else as authored.
    static float ContentSizeDelta(float authored, float h, float H, int n);

protected:
    void start() override;
};
