// The in-game menu of the board: pausing, closing by button and escape, the character, leaving.
#include <gtest/gtest.h>

#include "engine/core/Platform.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "game/ui/MenuPopup.h"
#include "tests/game/board/BoardFixture.h"

using boardtest::BoardScene;
using boardtest::category;

namespace {

// Opens the board's menu with its top bar button and checks what it does to the running game.
// LevelManager::isPaused must follow the menu's opening and closing, and the switches must mirror
// the state of MusicManager. The remaining tests cover a missing or hidden character and the two
// ways out, quitting and returning to the start menu.
constexpr const char* kMenu = "Canvas/MenuPopup";

TEST(InGameMenu, OpensPausedAndClosesByButtonOrEscape) {
    BoardScene s;
    s.play({category("Animals", {"cat", "dog"})});
    // Both ways of closing run on the same board, so the second round also shows that the menu can
    // be opened again.
    for (const char* close : {"button", "escape"}) {
        s.h.takeSounds();
        ASSERT_TRUE(s.h.tap("Canvas/TopBar/MenuButton"));
        ASSERT_TRUE(s.h.find(kMenu, true));
        EXPECT_TRUE(LevelManager::isPaused);
        EXPECT_EQ(s.h.takeSounds(), std::vector<std::string>{"menus"});
        EXPECT_TRUE(s.h.find("Canvas/MenuPopup/MenuMan", true));
        if (std::string(close) == "button")
            ASSERT_TRUE(s.h.tap("Canvas/MenuPopup/Panel/BackToGame"));
        else
            s.h.key("escape");
        s.h.step(1);
        EXPECT_FALSE(s.h.find(kMenu, true)) << close;
        EXPECT_FALSE(LevelManager::isPaused) << close;
    }
}

TEST(InGameMenu, SwitchesShowTheSoundPlayersState) {
    BoardScene s;
    s.play({category("Animals", {"cat"})});
    // Changed before the menu opens, so the menu has to read the current state: a switch that is
    // off has alpha 0.5, one that is on has 1.
    MusicManager::instance->SetMusic(false);
    ASSERT_TRUE(s.h.tap("Canvas/TopBar/MenuButton"));
    s.h.step(1);
    auto alpha = [&](const char* path) { return s.h.find(path)->getComponent<eng::Image>()->color.a; };
    EXPECT_FLOAT_EQ(alpha("Canvas/MenuPopup/Panel/Switches/Music"), 0.5f);
    EXPECT_FLOAT_EQ(alpha("Canvas/MenuPopup/Panel/Switches/Sound"), 1.f);
    ASSERT_TRUE(s.h.tap("Canvas/MenuPopup/Panel/Switches/Sound"));
    EXPECT_FALSE(MusicManager::instance->isSounds);
    EXPECT_FLOAT_EQ(alpha("Canvas/MenuPopup/Panel/Switches/Sound"), 0.5f);
}

TEST(InGameMenu, WithoutCharactersTheMenuManIsHiddenOrMissedWithAWarning) {
    for (bool removed : {false, true}) {
        BoardScene s([](DataManager& dm) { dm.disableCharacters = true; });
        s.play({category("Animals", {"cat"})});
        // Removes the object at once, so it is already gone when the tap opens the menu. The
        // warning is expected in this case and not when the object is merely hidden.
        if (removed) eng::World::get().destroyImmediate(s.h.find("Canvas/MenuPopup/MenuMan"));
        ASSERT_TRUE(s.h.tap("Canvas/TopBar/MenuButton"));
        EXPECT_TRUE(s.h.find(kMenu, true)) << "the menu opens all the same";
        EXPECT_EQ(s.h.logged(MenuPopup::kNoCharacter), removed);
        // In the other case the object no longer exists, so there would be nothing to dereference.
        if (!removed) {
            EXPECT_FALSE(s.h.find("Canvas/MenuPopup/MenuMan")->activeSelf());
        }
    }
}

TEST(InGameMenu, LeavesForTheStartMenuOrQuits) {
    BoardScene s;
    s.play({category("Animals", {"cat"})});
    ASSERT_TRUE(s.h.tap("Canvas/TopBar/MenuButton"));
    ASSERT_TRUE(s.h.tap("Canvas/MenuPopup/Panel/Exit"));
    EXPECT_TRUE(eng::Platform::quitRequested());
    // The quit request is static state that outlives this scene, so it is cleared before the test
    // goes on.
    eng::Platform::resetQuit();
    ASSERT_TRUE(s.h.tap("Canvas/MenuPopup/Panel/BackToMainMenu"));
    // The scene changes over several frames; index 0 is the start menu, which has no top bar.
    s.h.step(1 + kSceneChangeFrames);
    EXPECT_EQ(eng::scenes::activeIndex(), 0);
    EXPECT_EQ(s.h.find("Canvas/TopBar"), nullptr);
}

}  // namespace
