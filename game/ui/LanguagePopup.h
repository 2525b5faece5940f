// LanguagePopup — the start menu's language chooser: one button per language the game offers
// (`GameData::Languages`, in order), each an instance of the packed template "Language" with the
// language's own name (`GameData::languageNames`) in upper case in its child "Text" and its flag on
// its child "Flag" (on the button itself when there is no such child).
//
// A tap on a language stores it as the preference "language" (and "lang_chosen" = 1), resets the
// revealed letters of every category in the save (they belong to the old language's answers),
// writes the save file and reloads the game data in the new language. Tapping the language already
// in use only closes the chooser. The escape key and the optional close button close it too and
// count as a choice, so it does not open by itself at the next start. Closing hides the chooser's
// object; the main menu shows it again.
//
// The language of the player's system locale (LC_ALL, LC_MESSAGES, LANG), when the game offers it,
// shows the child "Mark" of its button, so that one tap (or the Enter key) confirms it.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/resources/Template.h"
#include "engine/ui/Button.h"

class LanguagePopup : public eng::Component {
    ENG_COMPONENT(LanguagePopup)
public:
    static constexpr const char* kMissingFlag = "There is no \"{0}\" sprite in Resources folder";

    eng::Ref<eng::SceneObject> field;         // receives the language buttons
    eng::CompRef<eng::Button> closeButton;    // optional; closes like the escape key
    std::unique_ptr<eng::SceneObject> languageTemplate;

    void reflect(eng::FieldVisitor& f) override;

    void SpawnLanguageButton(const std::string& item);
    void ChangeLanguage(const std::string& lang);
    // Marks the language as chosen and hides the chooser (the escape key, the close button).
    void Close();
    // The content language a locale names ("de_DE.UTF-8" -> "german"), empty when unknown.
    static std::string LanguageOfLocale(const std::string& locale);
    // The content language of the system locale, empty when none is set or it is unknown.
    static std::string SystemLanguage();

protected:
    void awake() override;
    void start() override;

private:
    void hide();
};
