// The debug reset buttons (with the `debugButton` setting): the start menu's starts the game over as
// on a first installation, the board's puts the category back to its first level.
#include "game/ui/DebugButton.h"

#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Template.h"
#include "game/common/Common.h"
#include "tests/game/board/BoardFixture.h"
#include "tests/game/ui/menus/MenuFixture.h"

using boardtest::BoardScene;
using boardtest::category;

// Checks the debug reset button in its two places and its scene filter. On the start menu a tap
// deletes the save, clears preferences and restarts loading, so the test waits for a new
// LoadingManager before reading any state. On the board a tap reloads the scene with the category
// at level 1. A button subscribed for a different scene must leave the level, the answer and the
// scene alone.
TEST(DebugButton, TheStartMenusResetsTheGameAsOnAFirstInstallation) {
    menutest::StartMenu m;
    EXPECT_FALSE(m.h.find("Canvas/DebugButton")) << "shown only with the setting";
    m.dm->debugButton = true;
    m.load();
    ASSERT_TRUE(m.h.find("Canvas/DebugButton", true));

    // A player who chose German, switched the music off, met a pointer and played on.
    eng::Prefs::setString("language", "german");
    eng::Prefs::setInt("lang_chosen", 1);
    eng::Prefs::setInt("Music", 0);
    eng::Prefs::setInt("education_hints", 1);
    m.progress("Animals", 5);
    const std::string save = m.dm->saveFilePath();
    // Puts a real file on disk, so its absence after the tap proves a deletion.
    ASSERT_TRUE(m.dm->saveInstance()->Save(save));
    ASSERT_TRUE(eng::files::isFile(save));
    m.h.takeLog();

    // Kept for comparison with the later pointer and not dereferenced. A different address,
    // together with ready data, tells the restarted game from the old one, whose data was ready as
    // well.
    const ::LoadingManager* before = m.dm->LoadingManager();
    ASSERT_TRUE(m.h.tap("Canvas/DebugButton"));
    EXPECT_FALSE(eng::files::exists(save));
    // Gives the restart at most 600 frames, so a reset that hangs fails the assertion below
    // instead of looping forever.
    for (int i = 0; i < 600 && !(m.dm->LoadingManager() != before && m.dm->isDataReady()); ++i) m.h.step(1);
    ASSERT_TRUE(m.dm->isDataReady());
    m.h.step(5);

    EXPECT_FALSE(eng::Prefs::has("Music"));
    EXPECT_FALSE(eng::Prefs::has("education_hints"));
    EXPECT_EQ(eng::Prefs::getInt("lang_chosen"), 0);
    EXPECT_EQ(eng::Prefs::getString("language"), "english");
    EXPECT_EQ(m.dm->GetData("Animals").savedData->currentLevel, 1);
    // With four languages the chooser opens again, as at a first start: after the consent dialog.
    ASSERT_TRUE(m.h.tap("Canvas/GDPR_dialog/Panel/Confirm"));
    // The first Confirm turns the page and the second closes the dialog, so the turn has to finish
    // in between.
    m.h.wait(0.6);
    ASSERT_TRUE(m.h.tap("Canvas/GDPR_dialog/Panel/Confirm"));
    m.h.step(3);
    EXPECT_TRUE(m.h.find("Canvas/LanguagePopup", true));
}

TEST(DebugButton, TheBoardsPutsTheCategoryBackToItsFirstLevel) {
    BoardScene s([](DataManager& dm) { dm.debugButton = true; });
    s.dm->levelsData = {category("Animals", {"cat", "dog", "cow", "pig"})};
    // Level numbers start at 1, so level 3 of cat, dog, cow, pig asks for "cow". After the reset,
    // level 1 asks for "cat".
    s.dm->saveInstance()->SetDirectoryState(std::make_shared<LevelInfo>("Animals", 3));
    s.play(s.dm->levelsData);
    ASSERT_EQ(LevelManager::rightAnswer, "cow");
    const std::string button = "Canvas/Board/PictureHolder/border/DebugButton";
    ASSERT_TRUE(s.h.find(button, true));

    ASSERT_TRUE(s.h.tap(button));
    // Leaves enough frames for the scene change, after which waitForInput holds the test until the
    // new board can be played.
    s.h.step(2 + kSceneChangeFrames);
    s.waitForInput();
    EXPECT_EQ(LevelManager::rightAnswer, "cat");
    EXPECT_EQ(s.record("Animals")->currentLevel, 1);
    EXPECT_TRUE(s.h.find(button, true)) << "the new board has its own";
}

// The button is created by hand and subscribed for scene 2 while the board is running, so its tap
// must be accepted and yet change nothing.
TEST(DebugButton, SubscribedForAnotherSceneItDoesNothing) {
    BoardScene s;
    s.play({category("Animals", {"cat", "dog"})});
    auto tpl = Common::LoadTemplate(DebugButton::kTemplate);
    ASSERT_TRUE(tpl);
    eng::SceneObject* o = eng::instantiate(*tpl, s.h.find("Canvas"));
    o->rect.setAnchors({0.5f, 0.3f}, {0.5f, 0.3f});
    o->getComponent<DebugButton>()->Subscribe(2);
    s.h.step(1);
    const int level = s.record("Animals")->currentLevel;
    // Sends the raw command in order to read its reply: "ok" confirms that the tap reached the
    // button, without which the unchanged state would prove nothing.
    const auto answer = s.h.command("tap " + o->path());
    ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
    s.h.step(3);
    EXPECT_EQ(LevelManager::rightAnswer, "cat");
    EXPECT_EQ(s.record("Animals")->currentLevel, level);
    // An object added by hand would be gone after a scene load, so finding it again shows that the
    // scene stayed.
    EXPECT_TRUE(s.h.find(o->path())) << "no scene was loaded";
}
