// MenuPopup — the in-game menu of the game board (an authored, initially inactive popup): music and
// sound switches, back to the game, the category list (the start menu opened on the list, at the
// group of the category being played), back to the start menu, and exit. `categories` is optional.
//
// The level is paused while the menu is open (LevelManager::isPaused); closing it — the back-to-game
// button, which the escape (Android back) key presses — unpauses it. The board's menu button opens it by
// activating its object. With characters disabled (DataManager::disableCharacters) the character
// picture "MenuMan" is hidden.
#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Button.h"

class MenuPopup : public eng::Component {
    ENG_COMPONENT(MenuPopup)
public:
    eng::CompRef<eng::Button> sound, music, backToGame, categories, backToMainMenu, exit;

    static constexpr const char* kNoCharacter = "Character not founded";

    void reflect(eng::FieldVisitor& f) override;

    // Dims the switches that are off and wires the taps (before the first frame after the first opening).
    void Initialize();

protected:
    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    bool wired_ = false;
};
