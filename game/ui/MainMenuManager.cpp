/*
 * Sets up the start menu in stages: optional buttons first, then visibility and consent, and last
 * the tap handlers, once a task has seen the game data and the sound player. Handlers and tasks
 * hold references that they check on use, because the menu can be destroyed while a tap or a wait
 * is still pending. Two flags that outlive a scene, one in the game data and one static here,
 * decide whether the menu opens straight on the category list. The language chooser is reached
 * through a callback that the menu installs in the game data.
 */
#include "game/ui/MainMenuManager.h"

#include <algorithm>

#include "engine/core/StaticState.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Template.h"
#include "engine/ui/Graphic.h"
#include "game/board/LevelManager.h"
#include "game/start/DataManager.h"
#include "game/common/Common.h"
#include "game/ui/ConsentPopups.h"
#include "game/ui/DebugButton.h"
#include "game/ui/DirectoryPopup.h"
#include "game/common/MenuSound.h"
#include "game/common/MusicManager.h"

ENG_REGISTER_COMPONENT(MainMenuManager);

namespace {

// The start menu now on screen (the game data's first-start language request goes to it).
eng::Ref<MainMenuManager> gActiveMenu;

// The reset callback puts back both statics, so neither a stale menu reference nor a pending
// request to open the list is carried over.
const bool kStaticsReset = eng::StaticState::add("MainMenuManager", [] {
    gActiveMenu.reset();
    MainMenuManager::openListOnArrival = false;
});

// The list is built on the first frames after it opens: the group is shown once it is.
eng::Task showGroupOnceBuilt(std::string group) {
    // Gives up quietly after 600 frames, about ten seconds at 60 frames per second. The list is
    // looked up anew on each pass, so no raw pointer is kept across the suspension.
    for (int frame = 0; frame < 600; ++frame) {
        auto* list = eng::World::get().findObjectOfType<DirectoryPopup>();
        if (list && !list->subDirs.empty()) {
            list->SwitchCategories(group);
            co_return;
        }
        co_await eng::NextFrame{};
    }
}

// Accepts null. The alpha is lowered relative to its present value, 1 becoming 0.5, so a second
// call on the same button would dim it further.
void dim(eng::Button* button) {
    if (eng::Graphic* g = button ? button->target() : nullptr) g->color.a -= 0.5f;
}

}  // namespace

void MainMenuManager::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("mainTransform", mainTransform);
    f.field("directories", directories);
    f.field("aboutTransform", aboutTransform);
    f.field("buttons", buttons);
    f.field("languagePopup", languagePopup);
    f.field("play", play);
    f.field("about", about);
    f.field("exit", exit);
    f.field("back", back);
    f.field("music", music);
    f.field("sounds", sounds);
    f.field("language", language);
    f.field("gdpr", gdpr);
}

void MainMenuManager::awake() {
    gActiveMenu.reset(this);
    // The callback captures nothing and goes through gActiveMenu, so it reaches the menu that
    // registered last and does nothing once that one is gone.
    DataManager::OpenLanguagePopup = [] {
        if (MainMenuManager* menu = gActiveMenu.get()) menu->OpenLanguagePopup();
    };
    // The game data of a first start is created after the menu (it follows the menu's canvas in
    // the scene); a reloaded start menu finds the surviving one already there.
    if (DataManager::Instance) AddCreationButtons();
}

void MainMenuManager::onDestroy() {
    // When a newer menu has already registered itself, the old one must leave the reference and
    // the callback alone.
    if (gActiveMenu.get() == this) {
        gActiveMenu.reset();
        DataManager::OpenLanguagePopup = nullptr;
    }
}

void MainMenuManager::AddCreationButtons() {
    if (creationDone_) return;
    // Set before the checks below, so this is tried once: after a call from awake, the one in
    // start returns at once.
    creationDone_ = true;
    DataManager* dm = DataManager::Instance;
    eng::SceneObject* parent = mainTransform.get();
    if (!dm || !parent) return;
    if (dm->IsCloudSaveOn())
        if (auto tpl = Common::LoadTemplate("GP_button")) gpButton.reset(eng::instantiate(*tpl, parent));
    // The debug button is subscribed right after it is created; a template without that component
    // is still added but gets no subscription.
    if (dm->debugButton)
        if (auto tpl = Common::LoadTemplate(DebugButton::kTemplate))
            if (auto* button = eng::instantiate(*tpl, parent)->getComponent<DebugButton>()) button->Subscribe(0);
}

void MainMenuManager::start() {
    AddCreationButtons();
    LevelManager::isPaused = true;
    DataManager* dm = DataManager::Instance;
    eng::SceneObject* canvas = mainTransform.get();

    // Without games to list the button would open an empty popup: it is not offered then.
    if (dm && dm->isMoreGamesEnabled && !dm->moreGamesItems.empty() && canvas) {
        if (eng::SceneObject* panel = canvas->find("Buttons")) {
            if (auto tpl = Common::LoadTemplate("MoreGamesMenuButton")) {
                panel->rect.sizeDelta.y += 85;
                eng::SceneObject* more = eng::instantiate(*tpl, panel);
                // The count already includes the new button. With five buttons before, it is now 6
                // and the index 4, which puts the new one just ahead of the last button.
                more->setSiblingIndex(static_cast<int>(panel->childCount()) - 2);
            }
        }
    }

    if (dm && dm->adsSettings.GDPRconsent && canvas) {
        if (dm->adsSettings.gdprButton && gdpr) {
            // Loaded here only to learn whether there is something to open. Each tap loads its own
            // copy, as this one is gone when the block ends.
            if (auto tpl = Common::LoadTemplate("GDPR")) {
                gdpr->object()->setActive(true);
                eng::Ref<eng::SceneObject> parent(canvas);
                connect(gdpr->onClick, [parent] {
                    if (!parent) return;
                    if (auto t = Common::LoadTemplate("GDPR")) eng::instantiate(*t, parent.get());
                });
            }
        }
        // The dialog comes up at each start of the menu for as long as the preference "confirmed"
        // is missing or 0.
        if (eng::Prefs::getInt("confirmed", 0) == 0 && dm->adsSettings.consentOnStart)
            if (auto tpl = Common::LoadTemplate("GDPR_dialog")) eng::instantiate(*tpl, canvas);
    }

    // A start menu without an authored chooser takes the packed one, hidden until asked for.
    if (!languagePopup && canvas)
        if (auto tpl = Common::LoadTemplate("LanguagePopup")) {
            // Switched off on the template, before the copy is made, so that the chooser does not
            // come up active.
            tpl->setActive(false);
            languagePopup.reset(eng::instantiate(*tpl, canvas));
        }
    // Has to follow the block above, which may have just supplied the chooser. With a single
    // language there is nothing to choose and the button stays as authored.
    if (dm && dm->Languages.size() >= 2 && language && languagePopup) language->object()->setActive(true);
    // Without an address to open the about button would do nothing: it is not offered then.
    if (about && AboutAddress().empty()) about->object()->setActive(false);
    // A browser page is left by its own tab: there is nothing for an exit button to do.
    if (exit && !eng::Platform::canQuit()) exit->object()->setActive(false);

    startTask(Initialize(), "MainMenuManager.Initialize");
}

eng::Task MainMenuManager::Initialize() { return initializeTask(eng::Ref<MainMenuManager>(this)); }

// Static, with the reference passed by value: the coroutine keeps its own copy of it and touches
// no member before checking that the menu still exists.
eng::Task MainMenuManager::initializeTask(eng::Ref<MainMenuManager> self) {
    co_await eng::WaitUntil([] {
        return MusicManager::instance && DataManager::Instance && DataManager::Instance->isDataReady();
    });
    if (MainMenuManager* menu = self.get()) menu->InitializeButtons();
}

void MainMenuManager::InitializeButtons() {
    // A second pass would connect every handler again, making each tap act twice, and would dim
    // the switches twice.
    if (wired_) return;
    wired_ = true;
    eng::Ref<MainMenuManager> self(this);

    if (eng::Button* b = language.get())
        connect(b->onClick, [self] {
            if (MainMenuManager* m = self.get()) m->OpenLanguagePopup();
            MenuSound::Play("blup");
        });
    // Must come before the arrival checks at the end, because PlayHandler activates this panel
    // again.
    if (eng::SceneObject* list = directories.get()) list->setActive(false);
    if (MusicManager* player = MusicManager::instance) {
        if (!player->isMusic) dim(music.get());
        if (!player->isSounds) dim(sounds.get());
    }

    if (eng::Button* b = play.get())
        connect(b->onClick, [self] {
            if (MainMenuManager* m = self.get()) m->PlayHandler();
        });
    if (eng::Button* b = about.get())
        connect(b->onClick, [] {
            // Read again at the tap, so the address opened is the one in the settings at that
            // moment.
            const std::string address = AboutAddress();
            if (!address.empty()) eng::Platform::openUrl(address);
        });
    if (eng::Button* b = exit.get()) connect(b->onClick, [] { eng::Platform::requestQuit(0); });
    if (eng::Button* b = back.get())
        connect(b->onClick, [self] {
            if (MainMenuManager* m = self.get()) m->BackHandler();
        });
    if (eng::Button* b = music.get()) {
        eng::CompRef<eng::Button> ref = music;
        connect(b->onClick, [ref] { Common::MusicClick(ref.get()); });
    }
    if (eng::Button* b = sounds.get()) {
        eng::CompRef<eng::Button> ref = sounds;
        connect(b->onClick, [ref] { Common::SoundsClick(ref.get()); });
    }

    DataManager* dm = DataManager::Instance;
    // A finished category takes precedence and also clears the other request, which would
    // otherwise open the list at some later visit. Both flags are cleared before use, so each
    // opens the list once. Only the second path goes on to a group.
    if (dm && dm->isCategoryCompleted) {
        dm->isCategoryCompleted = false;
        openListOnArrival = false;
        PlayHandler();
    } else if (openListOnArrival) {
        openListOnArrival = false;
        PlayHandler();
        const std::string group = dm && dm->enableSubcategories ? GroupOf(dm->currentDir) : std::string();
        // The list panel was activated just now and may have no entries yet, hence a task instead
        // of a direct switch.
        if (!group.empty()) startTask(showGroupOnceBuilt(group), "ShowGroup");
    }
}

void MainMenuManager::PlayHandler() {
    MenuSound::Play("blup");
    if (eng::SceneObject* o = aboutTransform.get()) o->setActive(false);
    if (eng::SceneObject* o = buttons.get()) o->setActive(false);
    if (eng::SceneObject* o = directories.get()) o->setActive(true);
    if (eng::SceneObject* o = gpButton.get()) o->setActive(false);
}

// Looks for the category's name among each group's members but returns the group's localized
// title, which is what SwitchCategories is given afterwards. An empty result leaves the list at
// its top level.
std::string MainMenuManager::GroupOf(const std::string& category) {
    if (const GameData* data = GameData::Instance)
        for (const SubCategories& g : data->subCategories)
            if (std::find(g.subcategories.begin(), g.subcategories.end(), category) != g.subcategories.end()) return g.localizedTitle;
    return {};
}

void MainMenuManager::BackHandler() {
    MenuSound::Play("blup");
    // Inside a group the first tap only returns to the top level; a second one closes the list and
    // brings the main buttons back.
    if (DirectoryPopup::currentState != DirectoryPopup::kMain) {
        if (auto* list = eng::World::get().findObjectOfType<DirectoryPopup>()) list->SwitchCategories(DirectoryPopup::kMain);
        return;
    }
    if (eng::SceneObject* o = directories.get()) o->setActive(false);
    if (eng::SceneObject* o = buttons.get()) o->setActive(true);
    if (eng::SceneObject* o = gpButton.get()) o->setActive(true);
}

// Removes the file alone: preferences and game data already in memory stay as they are.
void MainMenuManager::ClearSavedData() {
    const std::string file = eng::files::join(eng::files::persistentDataPath(), "saves.json");
    if (eng::files::exists(file)) eng::files::remove(file);
}

void MainMenuManager::OpenLanguagePopup() {
    eng::SceneObject* popup = languagePopup.get();
    if (!popup) {
        eng::log::info("This start menu has no language chooser");
        return;
    }
    if (eng::World::get().findObjectOfType<GDPRdialog>()) {
        // However often the chooser is asked for while the dialog is open, one waiting task is
        // started.
        if (!chooserWaiting_) {
            chooserWaiting_ = true;
            startTask(openChooserAfterConsent(eng::Ref<MainMenuManager>(this)), "OpenLanguagePopup");
        }
        return;
    }
    popup->setActive(true);
}

eng::Task MainMenuManager::openChooserAfterConsent(eng::Ref<MainMenuManager> self) {
    co_await eng::WaitUntil([] { return !eng::World::get().findObjectOfType<GDPRdialog>(); });
    if (MainMenuManager* menu = self.get()) {
        // Cleared before the call, so that if another consent dialog is open by then,
        // OpenLanguagePopup can start a new wait.
        menu->chooserWaiting_ = false;
        menu->OpenLanguagePopup();
    }
}

// Used both to decide whether the button is shown and to open the page, so the two cannot disagree
// on what counts as usable. An address that is set but unusable is logged on each call.
std::string MainMenuManager::AboutAddress() {
    DataManager* dm = DataManager::Instance;
    if (!dm) return {};
    const std::string& address = dm->developerPageUrl;
    if (address.empty()) return {};
    if (!eng::Platform::isOpenableUrl(address)) {
        eng::log::error("The maker's page address is not an http or https link: " + address);
        return {};
    }
    return address;
}
