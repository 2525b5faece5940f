// MainMenuManager — the start menu of scene 0: the main buttons (play, about, exit, music, sounds,
// language, consent), the optional buttons the settings ask for (more games, cloud saves, debug),
// the consent dialog at first start (and after it the language chooser, when no language is chosen
// yet), and the category list panel it opens and closes.
//
// On creation it adds the cloud-save button ("GP_button") and, with `debugButton` on, the debug reset
// button ("DebugButton", game/ui/DebugButton.h) under `mainTransform`; the game data (DataManager) is read then if
// it already exists (a reloaded start menu), otherwise before the first frame. Before its first
// frame it pauses the level state, adds the more-games button, the consent button and dialog and the
// language button as the settings ask, and starts `Initialize`, which waits for the game data and
// the sound player and then wires the buttons. A menu reached right after a category was finished
// opens directly on the category list; one reached by the in-game menu's categories button
// (`openListOnArrival`) too, on the group of the category just played when groups are on.
//
// Optional pieces whose templates are not in the packed resources are left out without a message,
// and a button whose target is missing stays hidden: the consent button without the "GDPR"
// template, the language button without a language chooser (`languagePopup`, or else the packed
// template "LanguagePopup", added hidden), the more-games button without games to list.
//
// The about button opens the maker's page: the DataManager setting "developerPageUrl" (http and
// https only). An empty or unusable address leaves the button inert, and it is hidden then.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/ui/Button.h"

class MainMenuManager : public eng::Component {
    ENG_COMPONENT(MainMenuManager)
public:
    // Authored.
    eng::Ref<eng::SceneObject> mainTransform;   // the menu's canvas; popups and optional buttons go here
    eng::Ref<eng::SceneObject> directories;     // the category list panel (holds the DirectoryPopup)
    eng::Ref<eng::SceneObject> aboutTransform;  // the about panel
    eng::Ref<eng::SceneObject> buttons;         // the panel of main buttons
    eng::Ref<eng::SceneObject> languagePopup;   // the language chooser, inactive until asked for
    eng::CompRef<eng::Button> play, about, exit, back, music, sounds, language, gdpr;
    // The cloud-save button when one was created.
    eng::Ref<eng::SceneObject> gpButton;

    void reflect(eng::FieldVisitor& f) override;

    // The waiting task that wires the buttons once the game data is ready and the sound player exists.
    eng::Task Initialize();
    // Opens the category list (play's tap).
    void PlayHandler();
    // Steps back inside the category list, or closes it (back's tap).
    void BackHandler();
    // Deletes the save file "saves.json" of the persistent data folder, when there is one.
    static void ClearSavedData();
    // Opens the language chooser (the language button; also the game data at a first start). While
    // the first-start consent dialog is open the chooser waits for it to close: consent is asked
    // first, and the two are never stacked.
    void OpenLanguagePopup();

    // Set by the in-game menu before it returns here: open on the category list, at the group of
    // the category being played (GameData::currentDir). Cleared when the menu opens.
    static inline bool openListOnArrival = false;
    // The title of the first group that lists `category`; empty when none does.
    static std::string GroupOf(const std::string& category);

    // The maker's page address from the game data's settings, or empty when there is none or it is
    // not an http/https link.
    static std::string AboutAddress();

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    static eng::Task initializeTask(eng::Ref<MainMenuManager> self);
    static eng::Task openChooserAfterConsent(eng::Ref<MainMenuManager> self);
    // The creation steps (cloud-save and debug buttons); they need the game data.
    void AddCreationButtons();
    // What Initialize does once the game data and the sound player are there.
    void InitializeButtons();

    bool creationDone_ = false;
    bool wired_ = false;
    bool chooserWaiting_ = false;
};
