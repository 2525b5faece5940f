/*
 * Ties the level's pause to this popup's active state: enabling it pauses, disabling it resumes,
 * so the handlers never set the pause themselves. Taps are wired once, at the first start, and
 * stay connected through later openings, while the character check and the sound run at each
 * opening.
 */
#include "game/ui/MenuPopup.h"

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Graphic.h"
#include "game/board/LevelManager.h"
#include "game/start/DataManager.h"
#include "game/common/Common.h"
#include "game/common/MenuSound.h"
#include "game/common/MusicManager.h"
#include "game/ui/MainMenuManager.h"

ENG_REGISTER_COMPONENT(MenuPopup);

void MenuPopup::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("sound", sound);
    f.field("music", music);
    f.field("backToGame", backToGame);
    f.field("categories", categories);
    f.field("backToMainMenu", backToMainMenu);
    f.field("exit", exit);
}

void MenuPopup::start() { Initialize(); }

void MenuPopup::Initialize() {
    // Repeating the steps below would connect each handler twice and take another 0.5 off the
    // alpha of a switch that is off.
    if (wired_) return;
    wired_ = true;
    if (MusicManager* player = MusicManager::instance) {
        if (!player->isMusic)
            if (eng::Graphic* g = music ? music->target() : nullptr) g->color.a -= 0.5f;
        if (!player->isSounds)
            if (eng::Graphic* g = sound ? sound->target() : nullptr) g->color.a -= 0.5f;
    }
    if (eng::Button* b = music.get()) {
        // The handler keeps a copy of the reference rather than the raw pointer, and resolves it
        // at the tap.
        eng::CompRef<eng::Button> ref = music;
        connect(b->onClick, [ref] { Common::MusicClick(ref.get()); });
    }
    if (eng::Button* b = sound.get()) {
        eng::CompRef<eng::Button> ref = sound;
        connect(b->onClick, [ref] { Common::SoundsClick(ref.get()); });
    }
    eng::Ref<eng::SceneObject> popup(object());
    if (eng::Button* b = backToGame.get())
        connect(b->onClick, [popup] {
            if (eng::SceneObject* p = popup.get()) p->setActive(false);
        });
    if (eng::Button* b = categories.get())
        connect(b->onClick, [] {
            // Set before the scene change, since the start menu reads it on arrival. It is a
            // static member because this popup belongs to the scene being left. The main menu
            // button below leaves it alone and so lands on the main buttons.
            MainMenuManager::openListOnArrival = true;
            Common::LoadScene(0);
        });
    if (eng::Button* b = backToMainMenu.get()) connect(b->onClick, [] { Common::LoadScene(0); });
    if (eng::Button* b = exit.get()) connect(b->onClick, [] { eng::Platform::requestQuit(0); });
    // A browser page is left by its own tab: there is nothing for an exit button to do.
    if (exit && !eng::Platform::canQuit()) exit->object()->setActive(false);
}

void MenuPopup::onEnable() {
    DataManager* dm = DataManager::Instance;
    if (dm && dm->disableCharacters) {
        if (eng::SceneObject* man = object()->find("MenuMan"))
            man->setActive(false);
        else
            eng::log::warning(kNoCharacter);
    }
    LevelManager::isPaused = true;
    MenuSound::Play("menus");
}

// Runs for any deactivation, not just the back button's, so hiding the popup in another way
// resumes the level too.
void MenuPopup::onDisable() { LevelManager::isPaused = false; }
