// Keys on the screens: the table of what Escape and Enter do, and the keys walking the real menus.
#include "game/common/KeyNavigation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Platform.h"
#include "engine/render/Png.h"
#include "engine/core/World.h"
#include "game/board/LevelManager.h"
#include "tests/game/board/BoardFixture.h"
#include "tests/game/ui/menus/MenuFixture.h"

namespace {

using menutest::StartMenu;

// Checks which action a key leads to on each kind of screen, first in the bare lookup and then by
// sending keys to running menus. The lookup goes from a ScreenKind and a key to a KeyAction. The
// walks press a key, step a few frames and look for the scene objects that should have appeared or
// gone. They also read static state of the game, such as DirectoryPopup::currentState,
// LevelManager::isPaused and the platform's quit request, and each press starts from the screen
// the one before left open.
TEST(KeyNavigation, TheTableSaysWhatEachKeyDoesOnEachScreen) {
    using K = eng::Key;
    using A = KeyAction;
    struct Case {
        ScreenKind screen;
        A escape, enter;
    } cases[] = {
        {ScreenKind::Board, A::Back, A::None},        {ScreenKind::Menu, A::Back, A::Back},
        {ScreenKind::Categories, A::Back, A::None},   {ScreenKind::Start, A::QuitPrompt, A::Main},
        {ScreenKind::Popup, A::Back, A::Main},        {ScreenKind::Win, A::None, A::Main},
        {ScreenKind::Busy, A::None, A::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(screenKindName(c.screen));
        EXPECT_EQ(KeyNavigation::actionFor(c.screen, K::Escape), c.escape);
        EXPECT_EQ(KeyNavigation::actionFor(c.screen, K::Return), c.enter);
        EXPECT_EQ(KeyNavigation::actionFor(c.screen, K::Space), A::None) << "only Escape and Enter navigate";
        EXPECT_EQ(screenKindFromName(screenKindName(c.screen)), c.screen);
    }
    // A name that matches no kind counts as a popup, so by the table above Escape still goes back
    // there and Enter takes the main action.
    EXPECT_EQ(screenKindFromName("no such screen"), ScreenKind::Popup);
}

TEST(KeyNavigation, EscapeAndEnterWalkTheStartMenu) {
    StartMenu m;
    m.dm->enableSubcategories = true;
    SubCategories nature;
    nature.iconName = "group_nature";
    nature.localizedTitle = "Nature";
    nature.subcategories = {"Animals"};
    m.dm->subCategories = {nature};
    m.content({m.category("Animals", 1)});

    // Escape on the start menu asks first; no answers no, and the menu stays as it was.
    m.h.key("escape");
    m.h.step(1);
    ASSERT_TRUE(m.h.find("Canvas/QuitPopup", true));
    EXPECT_EQ(KeyScreen::top()->object()->name, "QuitPopup");
    // A picture is written only when LEXIPIC_SHOTS names a folder. The half second passes only in
    // such a run too, so nothing further down may depend on it.
    if (const char* out = std::getenv("LEXIPIC_SHOTS")) {
        m.h.wait(0.5);
        eng::savePngFile(std::string(out) + "/quit_popup.png", *m.h.screenshot());
    }
    m.h.key("escape");
    m.h.step(1);
    EXPECT_FALSE(m.h.find("Canvas/QuitPopup"));
    EXPECT_FALSE(eng::Platform::quitRequested());
    EXPECT_TRUE(m.h.find("Canvas/Buttons", true));

    // Enter plays; inside a group Escape climbs to the groups, then to the start menu.
    m.h.key("return");
    m.h.step(3);
    ASSERT_TRUE(m.h.find("Canvas/Directories", true));
    ASSERT_TRUE(m.tapCard(m.card("Nature")));
    m.h.step(1);
    ASSERT_EQ(DirectoryPopup::currentState, "Nature");
    m.h.key("escape");
    m.h.step(1);
    EXPECT_EQ(DirectoryPopup::currentState, DirectoryPopup::kMain);
    EXPECT_TRUE(m.h.find("Canvas/Directories", true));
    m.h.key("escape");
    m.h.step(1);
    EXPECT_FALSE(m.h.find("Canvas/Directories", true));
    EXPECT_TRUE(m.h.find("Canvas/Buttons", true));

    // Yes quits.
    m.h.key("escape");
    m.h.step(1);
    // Enter takes the popup's main action, which is yes here; Escape at the same place went back
    // and left the quit request unset.
    m.h.key("return");
    EXPECT_TRUE(eng::Platform::quitRequested());
    // The quit request is static and outlives this test's menu, so it is cleared for the tests
    // that run later in the same process.
    eng::Platform::resetQuit();
}

TEST(KeyNavigation, OnTheBoardEscapeGoesBackFromTheTopMostScreen) {
    boardtest::BoardScene s;
    s.play({boardtest::category("Animals", {"cat", "dog"})});
    // Board → in-game menu → back to the board.
    s.h.key("escape");
    s.h.step(1);
    ASSERT_TRUE(s.h.find("Canvas/MenuPopup", true));
    EXPECT_TRUE(LevelManager::isPaused);
    // For the in-game menu both keys mean back, so Enter closes it as Escape would and lifts the
    // pause with it.
    s.h.key("return");
    s.h.step(1);
    EXPECT_FALSE(s.h.find("Canvas/MenuPopup", true));
    EXPECT_FALSE(LevelManager::isPaused);
    // The hints popup covers the board: Escape closes it, not the board's way back.
    ASSERT_TRUE(s.h.tap("Canvas/Board/HintsButton"));
    s.h.step(2);
    ASSERT_TRUE(s.h.find("Canvas/HintsPopup", true));
    s.h.key("escape");
    s.h.step(1);
    EXPECT_FALSE(s.h.find("Canvas/HintsPopup", true));
    EXPECT_FALSE(s.h.find("Canvas/MenuPopup", true));
    // While a scene change fades no key acts.
    ASSERT_TRUE(s.h.tap("Canvas/TopBar/MenuButton"));
    ASSERT_TRUE(s.h.tap("Canvas/MenuPopup/Panel/BackToMainMenu"));
    // The key follows the tap directly, while the scene change is under way. If it still acted,
    // going back would close the menu, and the check below would miss the popup.
    s.h.key("escape");
    s.h.step(1);
    EXPECT_TRUE(s.h.find("Canvas/MenuPopup", true)) << "the menu stays up under the curtain";
}

TEST(KeyNavigation, TheInGameMenuOpensTheListOnTheGroupOfTheCategoryPlayed) {
    boardtest::BoardScene s([](DataManager& dm) {
        dm.enableSubcategories = true;
        SubCategories fun, nature;
        fun.localizedTitle = "Fun";
        fun.subcategories = {"Sports"};
        nature.localizedTitle = "Nature";
        nature.subcategories = {"Sea", "Animals"};
        dm.subCategories = {fun, nature};
    });
    s.play({boardtest::category("Animals", {"cat", "dog"})});
    ASSERT_TRUE(s.h.tap("Canvas/TopBar/MenuButton"));
    ASSERT_TRUE(s.h.tap("Canvas/MenuPopup/Panel/Categories"));
    s.h.step(kSceneChangeFrames);
    ASSERT_EQ(eng::scenes::activeIndex(), 0);
    ASSERT_TRUE(s.h.waitFor("Canvas/Directories", 3));
    // The list can be up before it stands on the group, so the loop allows 120 more frames and
    // stops as soon as Nature is reached. The check after it reports a timeout.
    for (int i = 0; i < 120 && DirectoryPopup::currentState != "Nature"; ++i) s.h.step(1);
    EXPECT_EQ(DirectoryPopup::currentState, "Nature");
    EXPECT_FALSE(MainMenuManager::openListOnArrival) << "a later visit opens on the main buttons";
}

}  // namespace
