// The language chooser of the start menu: opened at first start with several languages, one
// button per language, and a choice that reloads the game in that language.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/save/SaveManager.h"
#include "game/start/DataManager.h"
#include "game/ui/LanguagePopup.h"
#include "tests/game/ui/menus/MenuFixture.h"

using menutest::StartMenu;

namespace {

// Checks when the language chooser opens, which language it marks, and what a choice changes. Most
// tests start with firstStart, which confirms consent but leaves "lang_chosen" at 0, so the
// chooser opens by itself. The system language comes from LC_ALL, which must be set before
// StartMenu is built. Picking another language writes the preferences and the save and then
// reloads the game, so tests call reloaded before they read the new labels.
constexpr const char* kChooser = "Canvas/LanguagePopup";
constexpr const char* kField = "Canvas/LanguagePopup/Panel/Field";

// Returns the texts in child order, which is the order on screen that the tests compare. Without a
// chooser the list is empty, so the comparison fails cleanly.
std::vector<std::string> buttonTexts(StartMenu& m) {
    std::vector<std::string> out;
    if (eng::SceneObject* field = m.h.find(kField))
        for (auto& b : field->children()) out.push_back(StartMenu::text(b.get(), "Text"));
    return out;
}

// Searches all texts below the button. Callers ask for two spellings, since the label may be shown
// in capitals or as written.
bool playLabelReads(StartMenu& m, const std::string& value) {
    for (auto* t : m.h.find("Canvas/Buttons/Play")->getComponentsInChildren<eng::Text>())
        if (t->text == value) return true;
    return false;
}

// No language chosen yet (consent confirmed, so nothing else covers the menu).
void firstStart() {
    // Without this the consent dialog would come first and hold the chooser back.
    StartMenu::consentConfirmed();
    eng::Prefs::setInt("lang_chosen", 0);
}

TEST(LanguagePopup, FirstStartWithSeveralLanguagesOffersEachInOrderAndMarksTheSystemOne) {
    ::setenv("LC_ALL", "fr_CA.UTF-8", 1);
    // The locale is in the environment only while the menu is built, so it does not leak into
    // later tests of the same process. Canadian French must still mark French: the region plays no
    // part.
    StartMenu m({}, firstStart);
    ::unsetenv("LC_ALL");
    ASSERT_TRUE(m.h.find(kChooser, true)) << "the chooser opens by itself";
    EXPECT_EQ(buttonTexts(m), (std::vector<std::string>{"ENGLISH", "DEUTSCH", "ESPAÑOL", "FRANÇAIS"}))
        << "each language in its own name";
    eng::SceneObject* field = m.h.find(kField);
    for (auto& b : field->children()) {
        const bool french = StartMenu::text(b.get(), "Text") == "FRANÇAIS";
        EXPECT_EQ(b->find("Mark")->activeSelf(), french) << StartMenu::text(b.get(), "Text");
        auto* flag = b->find("Flag")->getComponent<eng::Image>();
        EXPECT_TRUE(flag->sprite && flag->sprite->rect().w > 1) << "a flag, not the blank picture";
    }
    EXPECT_TRUE(m.h.find("Canvas/Buttons/Row/Language", true)) << "the menu offers the chooser again";
}

// Covers both ways a name can be lacking: no entry at all for German and an empty one for French.
// Both fall back to the content name in capitals.
TEST(LanguagePopup, ALanguageWithoutAnAuthoredNameIsCalledByItsContentName) {
    StartMenu m({}, firstStart);
    m.dm->languageNames.erase("german");
    m.dm->languageNames["french"] = "";
    // The names are changed after the menu was built, so a reload is needed before the buttons
    // show them.
    m.dm->Reload();
    m.reloaded();
    EXPECT_EQ(buttonTexts(m), (std::vector<std::string>{"ENGLISH", "GERMAN", "ESPAÑOL", "FRENCH"}));
}

// At a first start the consent dialog comes first; the chooser opens once it is answered, and
// Enter answers it as its OK button does.
TEST(LanguagePopup, WaitsForTheFirstStartConsentDialog) {
    // Leaves both questions open, consent and language, so that their order can be observed.
    StartMenu m({}, [] { eng::Prefs::setInt("lang_chosen", 0); });
    ASSERT_TRUE(m.h.find("Canvas/GDPR_dialog", true));
    EXPECT_FALSE(m.h.find(kChooser, true)) << "not stacked over the dialog";
    m.h.key("Return");
    m.h.wait(0.6);
    EXPECT_EQ(eng::Prefs::getInt("confirmed", 0), 1) << "Enter pressed OK";
    EXPECT_FALSE(m.h.find(kChooser, true)) << "the dialog's second page is still up";
    m.h.key("Return");
    m.h.step(3);
    EXPECT_FALSE(m.h.find("Canvas/GDPR_dialog"));
    EXPECT_TRUE(m.h.find(kChooser, true));
}

TEST(LanguagePopup, OneLanguageNeverOpensIt) {
    StartMenu m({}, firstStart);
    m.dm->Languages = {"english"};
    // Set back to 0, so the 1 read after the reload must have been written by the game itself when
    // it found a single language.
    eng::Prefs::setInt("lang_chosen", 0);
    m.dm->Reload();
    m.reloaded();
    EXPECT_EQ(eng::Prefs::getInt("lang_chosen"), 1);
    EXPECT_FALSE(m.h.find(kChooser, true));
    EXPECT_FALSE(m.h.find("Canvas/Buttons/Row/Language", true));
}

TEST(LanguagePopup, AChoiceRewritesTheSaveWithoutRevealedLettersAndReloadsContentAndLabels) {
    StartMenu m({}, firstStart);
    ASSERT_TRUE(playLabelReads(m, "PLAY") || playLabelReads(m, "Play"));
    LevelInfo animals("Animals", 4);
    // Two revealed letters on level 4: the choice must reset the letters to 0 and keep the level.
    animals.lettersOppened = 2;
    m.dm->saveInstance()->SetDirectoryState(animals);
    m.h.takeSounds();
    // Buttons are named after the content language, not after the label they show, which is
    // "DEUTSCH" here.
    ASSERT_TRUE(m.h.tap(std::string(kField) + "/german"));
    EXPECT_EQ(m.h.takeSounds(), std::vector<std::string>{"delete"});
    EXPECT_EQ(eng::Prefs::getString("language"), "german");
    EXPECT_EQ(eng::Prefs::getInt("lang_chosen"), 1);

    auto text = eng::files::readText(m.dm->saveFilePath());
    ASSERT_TRUE(text);
    // Reads the file back through a separate SaveManager, so the check covers what reached the
    // disk and not the instance in memory. It is done before waiting for the reload.
    const DataToSave written = SaveManager(m.dm->saveFilePath()).saveData;
    ASSERT_EQ(written.levelsInfo.size(), 1u);
    EXPECT_EQ(written.levelsInfo[0]->currentLevel, 4);
    EXPECT_EQ(written.levelsInfo[0]->lettersOppened, 0);

    m.reloaded();
    EXPECT_EQ(m.dm->GetLocalizedValue(ElementType::play_button), "Spielen");
    EXPECT_TRUE(playLabelReads(m, "SPIELEN") || playLabelReads(m, "Spielen"));
    EXPECT_FALSE(m.h.find(kChooser, true)) << "a chosen language does not ask again";
}

// Choosing English while English is in use counts as an answer, and so does Escape: "lang_chosen"
// becomes 1 and the chooser closes.
TEST(LanguagePopup, TheLanguageInUseAndEscapeOnlyCloseIt) {
    for (bool escape : {false, true}) {
        StartMenu m({}, firstStart);
        ASSERT_TRUE(m.h.find(kChooser, true));
        if (escape)
            m.h.key("Escape");
        else
            ASSERT_TRUE(m.h.tap(std::string(kField) + "/english"));
        m.h.step(2);
        EXPECT_FALSE(m.h.find(kChooser, true)) << escape;
        EXPECT_EQ(eng::Prefs::getInt("lang_chosen"), 1) << escape;
        EXPECT_EQ(eng::Prefs::getString("language"), "english") << escape;
        // No save was made in this test, so a file at this path would mean that closing the
        // chooser had written one.
        EXPECT_FALSE(eng::files::exists(m.dm->saveFilePath())) << "the save is not touched";
        EXPECT_TRUE(m.h.find("Canvas/Buttons", true)) << "no reload: the menu stays";
    }
}

// Enter chooses the marked language; with no language marked it leaves the choice to the player.
TEST(LanguagePopup, EnterConfirmsTheMarkedLanguage) {
    // Japanese is not among the four languages, so no button is marked; the empty name stands for
    // that case.
    const std::pair<const char*, const char*> cases[] = {{"fr_FR.UTF-8", "french"}, {"ja_JP.UTF-8", ""}};
    for (const auto& [locale, chosen] : cases) {
        ::setenv("LC_ALL", locale, 1);
        StartMenu m({}, firstStart);
        ::unsetenv("LC_ALL");
        ASSERT_TRUE(m.h.find(kChooser, true)) << locale;
        m.h.key("Return");
        m.h.step(2);
        // Tests the first character, so an empty expected name takes the branch where Enter must
        // change nothing.
        if (*chosen) {
            EXPECT_EQ(eng::Prefs::getString("language"), chosen) << locale;
            EXPECT_EQ(eng::Prefs::getInt("lang_chosen"), 1) << locale;
            m.reloaded();
            EXPECT_TRUE(playLabelReads(m, "JOUER") || playLabelReads(m, "Jouer")) << locale;
        } else {
            EXPECT_TRUE(m.h.find(kChooser, true)) << "nothing marked: the chooser waits";
            EXPECT_EQ(eng::Prefs::getInt("lang_chosen", 0), 0) << locale;
        }
    }
}

// The language is recognised with region and encoding ("de_DE.UTF-8"), with the region alone
// ("fr_FR") or bare ("es"). Locales without a content language, including "C" and an empty string,
// give an empty name.
TEST(LanguagePopup, LocalesNameTheirContentLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "german"}, {"es", "spanish"}, {"fr_FR", "french"}, {"en_GB.UTF-8", "english"},
        {"C", ""}, {"pt_BR", ""}, {"", ""}};
    for (auto [locale, language] : cases) EXPECT_EQ(LanguagePopup::LanguageOfLocale(locale), language) << locale;
}

}  // namespace
