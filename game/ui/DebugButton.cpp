/*
 * Gives the debug button one of two resets, picked by the scene number passed to Subscribe. The
 * board reaches it through a function installed at program start, while both resets are static and
 * work on the DataManager instance.
 */
#include "game/ui/DebugButton.h"

#include "engine/core/SceneObject.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Button.h"
#include "game/board/BoardModes.h"
#include "game/common/Common.h"
#include "game/start/DataManager.h"

ENG_REGISTER_COMPONENT(DebugButton);

namespace {
// The constant exists for its initializer, which installs the board's hook during static
// initialization.
const bool kBoardWiring = [] {
    BoardModes::setDebugButton([](eng::SceneObject* button) {
        if (DebugButton* d = button ? button->getComponent<DebugButton>() : nullptr) d->Subscribe(1);
    });
    return true;
}();
}  // namespace

void DebugButton::Subscribe(int scene) {
    // Dropped first, so an unknown scene number also ends an earlier subscription.
    tap_ = {};
    eng::Button* button = getComponent<eng::Button>();
    if (!button) return;
    if (scene == 0) tap_ = button->onClick.subscribe([] { ResetGame(); });
    if (scene == 1) tap_ = button->onClick.subscribe([] { ResetDirectory(); });
}

void DebugButton::ResetGame() {
    DataManager* dm = DataManager::Instance;
    const std::string save = dm ? dm->saveFilePath() : eng::files::join(eng::files::persistentDataPath(), "saves.json");
    if (!save.empty() && eng::files::exists(save)) eng::files::remove(save);
    eng::Prefs::deleteAll();
    // Reload comes last, once the save and the preferences are gone.
    if (dm) dm->Reload();
}

void DebugButton::ResetDirectory() {
    DataManager* dm = DataManager::Instance;
    if (!dm) return;
    dm->ReloadDirectory();
    Common::LoadScene(1);
}
