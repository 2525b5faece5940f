// DebugButton — the reset button shown when the `debugButton` setting is on (template
// "DebugButton"), for trying the game from the start again.
//
// `Subscribe(0)`, by the start menu: a tap deletes the save file ("saves.json" in the persistent
// data folder) and every preference (language choice, sound switches, tutorial pointers shown...)
// and restarts the game data (DataManager::Reload), as on a first installation.
// `Subscribe(1)`, by the board: a tap puts the current category back to its first level, saves it
// (DataManager::ReloadDirectory) and opens the board again.
// Any other scene: the button does nothing. A second Subscribe replaces the first.
//
// This unit also installs the board's wiring (BoardModes::setDebugButton), since the board cannot
// name this class.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class DebugButton : public eng::Component {
    ENG_COMPONENT(DebugButton)
public:
    static constexpr const char* kTemplate = "DebugButton";

    void Subscribe(int scene);
    // The two resets, as the taps run them.
    static void ResetGame();
    static void ResetDirectory();

private:
    eng::Connection tap_;
};
