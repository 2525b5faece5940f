// The start menu: its panels, the language button, the switches, the about button, and opening
// straight on the category list after a finished category.
#include <gtest/gtest.h>

#include "engine/core/Platform.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Image.h"
#include "game/board/LevelManager.h"
#include "game/start/DataManager.h"
#include "tests/game/ui/menus/MenuFixture.h"

using menutest::StartMenu;

namespace {

// Gives the alpha that the switch tests compare, 1 for a switch that is on and 0.5 for one that is
// off. The path must name an object with an Image.
float alphaOf(test::Harness& h, const std::string& path) {
    return h.find(path)->getComponent<eng::Image>()->color.a;
}

TEST(MainMenu, StartsOnTheMainButtonsAndPlayOpensTheList) {
    StartMenu m;
    EXPECT_TRUE(LevelManager::isPaused) << "the level is paused while the start menu is up";
    EXPECT_TRUE(m.h.find("Canvas/Buttons", true));
    EXPECT_TRUE(m.h.find("Canvas/About", true));
    EXPECT_FALSE(m.h.find("Canvas/Directories", true));
    // Taken and thrown away, so that the front sound checked below comes from the tap on Play and
    // not from start-up.
    m.h.takeSounds();
    m.openList();
    EXPECT_EQ(m.h.takeSounds().front(), "blup");
    EXPECT_FALSE(m.h.find("Canvas/Buttons", true));
    EXPECT_FALSE(m.h.find("Canvas/About", true));
    // Back at the top level closes the list; the about panel stays closed.
    ASSERT_TRUE(m.h.tap("Canvas/Directories/Header/Back"));
    m.h.step(1);
    EXPECT_FALSE(m.h.find("Canvas/Directories", true));
    EXPECT_TRUE(m.h.find("Canvas/Buttons", true));
    EXPECT_FALSE(m.h.find("Canvas/About", true));
}

// A menu of its own over the live game data, with a language button and a chooser, so the
// settings can be changed before the menu's first frame.
struct TestMenu {
    MainMenuManager* menu = nullptr;
    eng::SceneObject* languageButton = nullptr;
    eng::SceneObject* chooser = nullptr;
};
// Hangs a second MainMenuManager under the loaded canvas and wires its references by hand. The
// button and the chooser start inactive, so finding one active later proves that the menu switched
// it on. No frame runs in here: the caller must step before it looks at the result.
TestMenu makeMenu(StartMenu& m) {
    TestMenu t;
    eng::SceneObject* root = eng::World::get().create("TestMenu", m.h.find("Canvas"));
    t.languageButton = root->addChild("Language");
    t.languageButton->addComponent<eng::Image>();
    t.languageButton->addComponent<eng::Button>();
    t.languageButton->setActive(false);
    t.chooser = root->addChild("Chooser");
    t.chooser->setActive(false);
    t.menu = root->addComponent<MainMenuManager>();
    t.menu->mainTransform.reset(m.h.find("Canvas"));
    t.menu->language.set(t.languageButton->getComponent<eng::Button>());
    t.menu->languagePopup.reset(t.chooser);
    return t;
}

TEST(MainMenu, TheLanguageButtonIsShownOnlyWithSeveralLanguages) {
    for (size_t count : {1u, 2u}) {
        StartMenu m;
        // A full copy, because the live list is shortened on the next line and put back at the end
        // of the pass. The sample game needs at least two languages, or the range for a count of 2
        // would run past the end.
        const std::vector<std::string> all = m.dm->Languages;
        m.dm->Languages.assign(all.begin(), all.begin() + count);
        // Built only after the list is shortened, since the menu decides about its button in the
        // frames that follow.
        TestMenu t = makeMenu(m);
        m.h.step(2);
        EXPECT_EQ(t.languageButton->activeSelf(), count >= 2) << count << " languages";
        if (count >= 2) {
            m.h.takeSounds();
            t.languageButton->getComponent<eng::Button>()->press();
            EXPECT_TRUE(t.chooser->activeSelf());
            EXPECT_EQ(m.h.takeSounds(), std::vector<std::string>{"blup"});
        }
        // The checks above are EXPECTs, which do not leave the test on failure, so this line is
        // reached either way.
        m.dm->Languages = all;
    }
}

TEST(MainMenu, AFinishedCategoryOpensTheListOnceOnly) {
    StartMenu m;
    // Set on the running game data. The first load uses the flag up, as the check for false shows,
    // so the second load finds nothing to react to.
    m.dm->isCategoryCompleted = true;
    m.load();
    EXPECT_TRUE(m.h.find("Canvas/Directories", true)) << "straight on the category list";
    EXPECT_FALSE(m.h.find("Canvas/Buttons", true));
    EXPECT_FALSE(m.dm->isCategoryCompleted);
    m.load();
    EXPECT_FALSE(m.h.find("Canvas/Directories", true)) << "a later visit opens on the main buttons";
    EXPECT_TRUE(m.h.find("Canvas/Buttons", true));
}

TEST(MainMenu, SwitchesDimWhenOffAndStaySoAfterARestart) {
    StartMenu m;
    const std::string music = "Canvas/Buttons/Row/Music", sounds = "Canvas/Buttons/Row/Sounds";
    EXPECT_FLOAT_EQ(alphaOf(m.h, music), 1.f);
    ASSERT_TRUE(m.h.tap(music));
    EXPECT_FLOAT_EQ(alphaOf(m.h, music), 0.5f);
    // The fallback of 1 differs from the expected 0, so a preference that was never written fails
    // here. The check at the end uses 0 and 1 the other way round for the same reason.
    EXPECT_EQ(eng::Prefs::getInt("Music", 1), 0);
    EXPECT_FALSE(MusicManager::instance->isMusic);
    // A restart: the game data and the sound player come afresh, the preference stays.
    eng::World::get().reset();
    // The stored value has to outlive this call, since music is expected to be still off after the
    // load.
    eng::Prefs::reset();
    m.load();
    EXPECT_FALSE(MusicManager::instance->isMusic);
    EXPECT_FLOAT_EQ(alphaOf(m.h, music), 0.5f);
    // The sounds switch was never tapped, so its full alpha shows that each switch keeps its own
    // state.
    EXPECT_FLOAT_EQ(alphaOf(m.h, sounds), 1.f);
    ASSERT_TRUE(m.h.tap(music));
    EXPECT_FLOAT_EQ(alphaOf(m.h, music), 1.f);
    EXPECT_EQ(eng::Prefs::getInt("Music", 0), 1);
}

TEST(MainMenu, TheAboutButtonOpensTheMakersPage) {
    StartMenu m;
    const std::string address = MainMenuManager::AboutAddress();
    ASSERT_EQ(address, DataManager::Instance->developerPageUrl) << "the sample game sets an address";
    EXPECT_TRUE(m.h.find("Canvas/Buttons/Row/About")->activeSelf());
    std::vector<std::string> opened;
    // Swaps in an opener that only records the address, and keeps the one it replaces.
    auto previous = eng::Platform::setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // An EXPECT rather than an ASSERT, so that a failed tap still reaches the next line. The
    // recorder refers to the local `opened` and must not stay installed once the test has
    // returned.
    EXPECT_TRUE(m.h.tap("Canvas/Buttons/Row/About"));
    eng::Platform::setUrlOpener(previous);
    EXPECT_EQ(opened, std::vector<std::string>{address});
}

TEST(MainMenu, OnlyHttpAndHttpsAddressesAreOffered) {
    StartMenu m;
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
        {"http://maker.example/", true}, {"https://maker.example/games", true},
    };
    for (auto [address, offered] : cases) {
        // The address is read from the game data at each call, so no reload is needed between
        // cases. An empty result means not offered.
        DataManager::Instance->developerPageUrl = address;
        EXPECT_EQ(!MainMenuManager::AboutAddress().empty(), offered) << address;
    }
}

TEST(MainMenu, ClearSavedDataDeletesTheSaveFile) {
    StartMenu m;
    const std::string file = eng::files::join(eng::files::persistentDataPath(), "saves.json");
    // Writes a real save first, so that the file's absence after the call proves a deletion.
    ASSERT_TRUE(m.dm->saveInstance()->Save(file));
    ASSERT_TRUE(eng::files::exists(file));
    MainMenuManager::ClearSavedData();
    EXPECT_FALSE(eng::files::exists(file));
    MainMenuManager::ClearSavedData();  // nothing to delete: nothing happens
}

TEST(MainMenu, ExitQuits) {
    StartMenu m;
    ASSERT_TRUE(m.h.tap("Canvas/Buttons/Row/Exit"));
    EXPECT_TRUE(eng::Platform::quitRequested());
    // Clears the request so that it does not carry over into a later test in the same process.
    eng::Platform::resetQuit();
}

}  // namespace
