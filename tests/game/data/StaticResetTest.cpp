// One call puts the game's static state back as it was at start-up, and the test harness makes it
// at its start and end, so nothing one test sets is seen by the next.
#include <gtest/gtest.h>

#include "engine/core/StaticState.h"
#include "game/board/HintPopupButtons.h"
#include "game/board/LevelManager.h"
#include "game/board/UIManager.h"
#include "game/start/DataManager.h"
#include "game/ui/DirectoryPopup.h"
#include "tests/support/Harness.h"

namespace {

void dirty() {
    GameData::coins = 777;
    LevelManager::isPaused = false;
    LevelManager::rightAnswer = "cat";
    LevelManager::type = GameType::Planks;
    UIManager::levelCompleted = true;
    UIManager::levelColor = eng::Color::black();
    HintPopupButtons::needRestart = true;
    DirectoryPopup::currentState = "sub";
    DataManager::OpenLanguagePopup = [] {};
}

void expectStartValues() {
    EXPECT_EQ(GameData::coins, 0);
    EXPECT_TRUE(LevelManager::isPaused);
    EXPECT_TRUE(LevelManager::rightAnswer.empty());
    EXPECT_EQ(LevelManager::type, GameType::Default);
    EXPECT_FALSE(UIManager::levelCompleted);
    EXPECT_EQ(UIManager::levelColor, eng::Color::white());
    EXPECT_FALSE(HintPopupButtons::needRestart);
    EXPECT_EQ(DirectoryPopup::currentState, DirectoryPopup::kMain);
    EXPECT_FALSE(DataManager::OpenLanguagePopup);
}

}  // namespace

TEST(StaticReset, OneCallRestoresTheStartValues) {
    dirty();
    eng::StaticState::resetAll();
    expectStartValues();
}

TEST(StaticReset, TheGuardAndTheHarnessRestoreOnTheWayOut) {
    {
        eng::StaticStateGuard guard;
        dirty();
    }
    expectStartValues();
    {
        test::Harness h;
        dirty();
    }
    expectStartValues();
}
