// Keys on the game's screens: Escape (and the phone's back key, which the engine delivers as
// Escape) goes back, Enter presses the screen's main button. What each key does on each kind of
// screen is one table (`KeyNavigation::actionFor`), applied once a frame to the top-most open
// screen by whichever open screen updates first, so any scene whose screens carry a KeyScreen
// answers the keys.
//
// A screen is an object carrying a `KeyScreen`: the board, the in-game menu, the category list, the
// start menu, every popup. The top-most open screen is the one drawn last among those open (the
// highest canvas sorting order, then the latest in the tree): a popup covers the screen it is
// drawn over, and closing it (disabling or destroying its object) uncovers the one below. While a
// scene change fades, no key acts.
//
// A screen's `back` and `main` name the buttons the keys press, as a tap would (a button that is
// not shown or not interactable is not pressed). A screen whose way back is no button gets
// `onBack` from its own code instead.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/ui/Button.h"

enum class ScreenKind {
    Board,       // the game board: back opens the in-game menu
    Menu,        // the in-game menu: back and Enter return to the game
    Categories,  // the category list: back steps up a level, or to the start menu
    Start,       // the start menu: back asks whether to quit, Enter plays
    Popup,       // a popup: back closes it (answers no to a question), Enter presses its main button
    Win,         // a level-complete popup: Enter continues; back does nothing (the level is over)
    Busy,        // loading, a fatal error awaiting its own buttons: no key acts
};

enum class KeyAction { None, Back, Main, QuitPrompt };

// The screen kind's name as authored ("board", "menu", "categories", "start", "popup", "win",
// "busy"); an unknown name reads as Popup.
const char* screenKindName(ScreenKind kind);
ScreenKind screenKindFromName(const std::string& name);

class KeyScreen : public eng::Component {
    ENG_COMPONENT(KeyScreen)
public:
    ScreenKind screen = ScreenKind::Popup;
    eng::CompRef<eng::Button> back;  // pressed by Back
    eng::CompRef<eng::Button> main;  // pressed by Main
    std::function<void()> onBack;    // Back when `back` is not set

    void reflect(eng::FieldVisitor& f) override;

    // Does `action` on this screen; false when it has nothing to do it with. QuitPrompt opens the
    // template "QuitPopup" over the scene's main canvas.
    bool perform(KeyAction action);

    // The top-most open screen; nullptr when none is open.
    static KeyScreen* top();
    // The screen on `o`, added (a popup with no buttons) when it has none.
    static KeyScreen& of(eng::SceneObject* o);

protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;
};

namespace KeyNavigation {
// The key table.
KeyAction actionFor(ScreenKind screen, eng::Key key);
// This frame's first Escape or Enter, done on the top-most open screen. Runs once a frame (later
// calls in the same frame do nothing, so a screen uncovered by the key does not take it too);
// nothing while a scene change fades.
void dispatch();
}  // namespace KeyNavigation
