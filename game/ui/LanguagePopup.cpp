/*
 * Lists the game's languages as buttons and stores the player's choice in the preferences. The
 * template is loaded in awake, and start makes one button per language, marking the one that fits
 * the system's locale. A tap leads to ChangeLanguage, which reloads the game data for a new
 * language and just hides the popup for the current one. Both ways out, choosing and closing, set
 * "lang_chosen".
 */
#include "game/ui/LanguagePopup.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Unicode.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/Common.h"
#include "game/common/KeyNavigation.h"
#include "game/common/MenuSound.h"
#include "game/save/SaveManager.h"
#include "game/start/DataManager.h"

ENG_REGISTER_COMPONENT(LanguagePopup);

void LanguagePopup::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("field", field);
    f.field("closeButton", closeButton);
}

void LanguagePopup::awake() {
    languageTemplate = Common::LoadTemplate("Language");
    eng::Ref<LanguagePopup> self(this);
    KeyScreen::of(object()).onBack = [self] {
        if (LanguagePopup* p = self.get()) p->Close();
    };
}

void LanguagePopup::start() {
    DataManager* dm = DataManager::Instance;
    if (eng::Button* b = closeButton.get()) {
        eng::Ref<LanguagePopup> self(this);
        connect(b->onClick, [self] {
            MenuSound::Play("blup");
            if (LanguagePopup* p = self.get()) p->Close();
        });
    }
    if (!dm) return;
    for (const std::string& language : dm->Languages) SpawnLanguageButton(language);
}

// Reads the leading letters in lower case and stops at the first other character: "de_DE.UTF-8"
// gives "de" and so "german". The whole code must match, so "C" gives "c" and an empty result.
std::string LanguagePopup::LanguageOfLocale(const std::string& locale) {
    std::string code;
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (code == "en") return "english";
    if (code == "de") return "german";
    if (code == "es") return "spanish";
    if (code == "fr") return "french";
    return {};
}

std::string LanguagePopup::SystemLanguage() {
    // The first variable set decides, as for the C library's own message language.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return LanguageOfLocale(v);
    return {};
}

void LanguagePopup::SpawnLanguageButton(const std::string& item) {
    eng::SceneObject* parent = field.get();
    DataManager* dm = DataManager::Instance;
    if (!parent || !languageTemplate || !dm) return;
    eng::SceneObject* made = eng::instantiate(*languageTemplate, parent);
    // Named by its language, so that the automation driver can tap one by name.
    made->name = item;
    if (eng::SceneObject* t = made->find("Text"))
        for (auto* text : t->getComponentsInChildren<eng::Text>()) text->text = eng::unicode::toUpper(dm->LanguageName(item));
    // SystemLanguage is empty for an unknown locale, so an empty item is ruled out first;
    // otherwise the two would match and be marked.
    const bool marked = !item.empty() && item == SystemLanguage();
    if (eng::SceneObject* mark = made->find("Mark")) mark->setActive(marked);
    try {
        // The flag goes on the child "Flag" when the template has one (the button itself is the card).
        eng::SceneObject* flag = made->find("Flag");
        // A missing flag throws; it is caught here so that the button still gets its tap handler
        // and the remaining languages are still listed.
        if (auto* image = (flag ? flag : made)->getComponent<eng::Image>()) image->sprite = dm->getFlagSprite(item);
    } catch (const std::exception&) {
        std::string message = kMissingFlag;
        eng::log::warning(message.replace(message.find("{0}"), 3, item));
    }
    if (auto* button = made->getComponent<eng::Button>()) {
        eng::Ref<LanguagePopup> self(this);
        connect(button->onClick, [self, item] {
            if (LanguagePopup* p = self.get()) p->ChangeLanguage(item);
            MenuSound::Play("delete");
        });
        // Enter confirms what the mark suggests, as one tap on it would.
        if (marked) KeyScreen::of(object()).main.set(button);
    }
}

void LanguagePopup::ChangeLanguage(const std::string& lang) {
    // Written before the comparison, so confirming the language already in use also counts as a
    // choice.
    eng::Prefs::setInt("lang_chosen", 1);
    if (eng::Prefs::getString("language", "") == lang) {
        hide();
        return;
    }
    eng::Prefs::setString("language", lang);
    DataManager* dm = DataManager::Instance;
    if (!dm) return;
    // The letters are reset and the save written to its file before Reload. The new language is
    // already in the preferences by then.
    if (SaveManager* save = dm->saveInstance()) {
        save->ResetLetters();
        save->Save(dm->saveFilePath());
    }
    dm->Reload();
}

void LanguagePopup::Close() {
    eng::Prefs::setInt("lang_chosen", 1);
    hide();
}

// Only hides the popup and writes no preference; both callers have set "lang_chosen" before.
void LanguagePopup::hide() { object()->setActive(false); }
