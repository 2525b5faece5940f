// The answer check, level completion, saving and moving on, through a live board.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/ui/LayoutGroup.h"
#include "game/board/BoardModes.h"
#include "game/board/LetterOps.h"
#include "game/board/LevelFlow.h"
#include "game/common/Common.h"
#include "tests/game/board/BoardFixture.h"

using boardtest::BoardScene;
using boardtest::category;

namespace {
// Reveals what is left of the current answer but does not complete the level by itself: the check
// runs on a later frame, so callers step the harness before looking at the result.
void solve(BoardScene& s) {
    Common::SolveTask(s.board()->fields(), s.board()->letters(), LevelManager::rightAnswerList);
}
}  // namespace

TEST(LevelFlow, RightLettersInFieldOrderComplete) {
    // Three buttons for "cat" mean one each of C, A and T, so a letter in the wrong field must be
    // taken back before it can be used again.
    BoardScene s([](DataManager& dm) { dm.fullLettersCount = 3; });
    s.play({category("Animals", {"cat", "dog"})});
    const int coins = DataManager::coins;
    ASSERT_TRUE(s.tapLetter("C"));
    ASSERT_TRUE(s.tapLetter("T"));
    ASSERT_TRUE(s.tapLetter("A"));
    // All three fields are full here. Several frames pass so that a check that merely counted
    // filled fields, or ignored their order, would have time to complete the level.
    s.h.step(5);
    EXPECT_FALSE(UIManager::levelCompleted) << "C-T-A is not the answer";
    // Delete works from the end, so two taps remove A and T and keep the C, which was already
    // right.
    ASSERT_TRUE(s.h.tap("Canvas/Board/CleanButtons/Delete"));
    ASSERT_TRUE(s.h.tap("Canvas/Board/CleanButtons/Delete"));
    ASSERT_TRUE(s.tapLetter("A"));
    ASSERT_TRUE(s.tapLetter("T"));
    s.h.step(1);
    EXPECT_TRUE(UIManager::levelCompleted);
    EXPECT_TRUE(LevelManager::isPaused);
    // The reward of 10 is measured against the balance read after the board opened. The record and
    // the saved coins must already be up to date in the frame that completes the level.
    EXPECT_EQ(DataManager::coins, coins + 10);
    EXPECT_EQ(s.record("Animals")->currentLevel, 2);
    EXPECT_EQ(s.dm->saveInstance()->GetCoins(), coins + 10);
}

TEST(LevelFlow, TwoWordAnswerNeedsOnlyItsLetters) {
    BoardScene s([](DataManager& dm) { dm.fullLettersCount = 8; });
    s.play({category("Food", {"ice cream"})});
    EXPECT_EQ(LevelManager::twoLineRightAnswer, "");
    EXPECT_EQ(s.fields().size(), 8u);
    eng::SceneObject* area = s.h.find("Canvas/Board/LettersFields");
    // Nine cells for "ice cream" but only eight fields: the space gets a cell of its own, at index
    // 3, to keep the words apart, and takes no letter.
    ASSERT_EQ(area->childCount(), 9u);
    EXPECT_FALSE(area->child(3)->getComponent<eng::Image>()->enabled()) << "the spacer cell shows nothing";
    // C and E are each tapped twice. A used button is no longer free, so the second tap needs
    // another button with the same letter.
    for (const char* c : {"I", "C", "E", "C", "R", "E", "A", "M"}) ASSERT_TRUE(s.tapLetter(c)) << c;
    s.h.step(1);
    EXPECT_TRUE(UIManager::levelCompleted);
}

TEST(LevelFlow, TheLastRevealedLetterCompletesOnTheNextFrame) {
    BoardScene s([](DataManager& dm) { dm.fullLettersCount = 6; });
    s.play({category("Animals", {"cat", "dog"})});
    ASSERT_TRUE(s.tapLetter("C"));
    ASSERT_TRUE(s.tapLetter("A"));
    // Each reveal returns the typed letters before placing its own. The first leaves "C..", the
    // second "CA.", so C and A look unchanged but are now locked hints.
    Common::RevealOneLetter(s.board()->fields(), s.board()->letters(), LevelManager::rightAnswerList);
    Common::RevealOneLetter(s.board()->fields(), s.board()->letters(), LevelManager::rightAnswerList);
    EXPECT_EQ(s.shownAnswer(), "CA.");
    EXPECT_FALSE(UIManager::levelCompleted);
    Common::RevealOneLetter(s.board()->fields(), s.board()->letters(), LevelManager::rightAnswerList);
    EXPECT_EQ(s.shownAnswer(), "CAT");
    // Filling the last field only changes the fields; completion is noticed when the next frame
    // runs.
    s.h.step(1);
    EXPECT_TRUE(UIManager::levelCompleted);
}

TEST(LevelFlow, WithoutPopupTheNextLevelFollowsAndTheLastReturnsToTheMenu) {
    // Only the number of answers matters here: twenty levels give the "/20" of the title.
    std::vector<std::string> answers(20, "cat");
    BoardScene s([](DataManager& dm) { dm.withoutWinPopup = true; });
    auto record = std::make_shared<LevelInfo>("Animals", 5);
    // The record has to be in the save before play opens the board, because the level to start
    // with is read from it.
    s.dm->saveInstance()->SetDirectoryState(record);
    s.play({category("Animals", answers)});
    EXPECT_EQ(s.h.find("Canvas/TopBar/Level/Text")->getComponent<eng::Text>()->text, "Animals 5/20");
    solve(s);
    s.h.step(3);
    // The next level's letters have to finish appearing before the board takes input again. No
    // popup is tapped on the way from level 5 to level 6.
    s.waitForInput();
    EXPECT_EQ(s.h.find("Canvas/TopBar/Level/Text")->getComponent<eng::Text>()->text, "Animals 6/20");
    EXPECT_EQ(LevelManager::GetCurrentState()->currentLevel, 6);
}

TEST(LevelFlow, SolvingTheLastLevelReturnsToTheMenu) {
    std::vector<std::string> answers(20, "cat");
    BoardScene s([](DataManager& dm) { dm.withoutWinPopup = true; });
    // Starts on level 20 of 20, so that solving it leaves no next level to open.
    s.dm->saveInstance()->SetDirectoryState(std::make_shared<LevelInfo>("Animals", 20));
    s.play({category("Animals", answers)});
    solve(s);
    s.h.step(3);
    // The category is marked completed before the scene changes; the menu, scene 0, is active only
    // after the frames of the change have run.
    EXPECT_TRUE(s.dm->isCategoryCompleted);
    s.h.step(kSceneChangeFrames);
    EXPECT_EQ(eng::scenes::activeIndex(), 0);
    // The record ends one past the last level, 21 for 20 levels, so a finished category can be
    // told from one still standing at its last level.
    EXPECT_EQ(s.record("Animals")->currentLevel, 21);
}

TEST(LevelFlow, ALevelWithoutCoinsIsRecordedAsFailed) {
    // With no reward and no bet, solving the level pays nothing, and that is what makes it count
    // as failed.
    BoardScene s([](DataManager& dm) { dm.defaultWinReward = 0; });
    s.dm->saveInstance()->SetDirectoryState(std::make_shared<LevelInfo>("Animals", 7));
    std::vector<std::string> answers(10, "cat");
    s.play({category("Animals", answers)});
    const int coins = DataManager::coins;
    solve(s);
    s.h.step(2);
    auto rec = s.record("Animals");
    // A failed level still moves the player on: the record goes from 7 to 8 while level 7 is kept
    // in failedLevels.
    EXPECT_EQ(rec->currentLevel, 8);
    ASSERT_EQ(rec->failedLevels.size(), 1u);
    EXPECT_EQ(rec->failedLevels[0], (FailedLevel{7, 0}));
    EXPECT_EQ(DataManager::coins, coins);
}

// A damaged or edited save can hold a balance or a bet near the limits of int; paying the level
// holds the balance at the limit instead of wrapping it round to the other sign.
TEST(LevelFlow, ABalanceOrABetNearTheLimitIsHeldThereWhenALevelPays) {
    // The first case overshoots by 5: kMax - 5 + 10. In the others, doubling the bet alone gives
    // 4'000'000'000 either way, beyond the 2'147'483'647 an int can hold, so the doubling needs
    // the limit as much as the sum does. Signed overflow is undefined in C++, so it cannot be
    // detected after the fact.
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    struct Case {
        int balance, bet, after;
    } cases[] = {
        {kMax - 5, 0, kMax},                // + the reward of 10
        {0, 2'000'000'000, kMax},           // + twice the bet
        {kMin + 5, -2'000'000'000, kMin},  // + twice a negative bet
    };
    for (const Case& c : cases) {
        BoardScene s;
        auto rec = std::make_shared<LevelInfo>("Animals", 1);
        rec->levelBet = c.bet;
        s.dm->saveInstance()->SetDirectoryState(rec);
        s.play({category("Animals", {"cat", "dog"})});
        // Set once the board is open, right before the solve, so the payment starts from exactly
        // this balance.
        DataManager::coins = c.balance;
        solve(s);
        s.h.step(2);
        EXPECT_TRUE(UIManager::levelCompleted) << c.balance << " " << c.bet;
        EXPECT_EQ(DataManager::coins, c.after) << c.balance << " " << c.bet;
        // The save must hold the limited value too, or the wrapped balance would come back with
        // the next load.
        EXPECT_EQ(s.dm->saveInstance()->GetCoins(), c.after) << c.balance << " " << c.bet;
    }
}

TEST(LevelFlow, PauseAndResumeBothWriteTheSave) {
    BoardScene s;
    s.play({category("Animals", {"cat"})});
    const std::string file = s.dm->saveFilePath();
    std::error_code ec;
    // With the file gone, only the pause can have written the one found below; it is removed again
    // so that the resume has to write its own. The error_code overload reports a failure instead
    // of throwing.
    std::filesystem::remove(file, ec);
    s.h.command("pause");
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file, ec);
    s.h.command("resume");
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(LevelFlow, BoughtHintsAreRestoredFreeWhenTheBoardOpens) {
    BoardScene s([](DataManager& dm) { dm.fullLettersCount = 12; });
    // A record as it stands after the player left level 1 with two letters revealed and the wrong
    // letters removed. Opening the board has to replay both hints.
    auto rec = std::make_shared<LevelInfo>("Animals", 1);
    rec->lettersOppened = 2;
    rec->isLettersRemoved = true;
    s.dm->saveInstance()->SetDirectoryState(rec);
    s.play({category("Animals", {"horse"})});
    const int coins = DataManager::coins;
    EXPECT_EQ(s.shownAnswer(), "HO...");
    EXPECT_TRUE(s.fields()[0]->isLocked);
    EXPECT_TRUE(s.fields()[1]->isLocked);
    // H and O are already in their fields, so R, S and E are the letters still needed, and any
    // other letter that can be tapped counts as wrong. Two may stay, the same cap as for the other
    // five-letter answer in the letter tests.
    int wrongLeft = 0;
    for (Letter* l : s.letters())
        if (l->interactable() && std::string("RSE").find(l->text()) == std::string::npos) ++wrongLeft;
    EXPECT_LE(wrongLeft, 2);
    EXPECT_EQ(DataManager::coins, coins);
}

TEST(LevelFlow, RightToLeftOneLineCellsAppearReversed) {
    BoardScene s([](DataManager& dm) {
        dm.fullLettersCount = 4;
        dm.rightToLeftWords = true;
    });
    s.play({category("Animals", {"ab cd"})});
    // The answer itself is stored reversed, without its space, so filling the fields from index 0
    // means typing D first.
    EXPECT_EQ(LevelManager::rightAnswerNoSpaces, "dcba");
    // Field order follows the reversed answer; on screen the cells are in reverse creation order.
    eng::SceneObject* area = s.h.find("Canvas/Board/LettersFields");
    // The children include the spacer cell, which is no field. It lies in the middle of "ab cd",
    // so comparing the first and last entries never touches it.
    std::vector<LetterField*> onScreen;
    for (size_t i = 0; i < area->childCount(); ++i) onScreen.push_back(area->child(i)->getComponent<LetterField>());
    const auto fields = s.fields();
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(onScreen.front(), fields.back());
    EXPECT_EQ(onScreen.back(), fields.front());
    // Checks the laid-out positions as well as the child order: field 0, the first to be filled,
    // is to the right of field 3.
    EXPECT_GT(fields[0]->object()->rect.screenRect.x, fields[3]->object()->rect.screenRect.x);
    for (const char* c : {"D", "C", "B", "A"}) ASSERT_TRUE(s.tapLetter(c));
    s.h.step(1);
    EXPECT_TRUE(UIManager::levelCompleted);
}

TEST(LevelFlow, TwoLineAnswersUseATwoRowGrid) {
    struct Case {
        bool rtl;
        eng::GridLayoutGroup::Corner corner;
    } cases[] = {{false, eng::GridLayoutGroup::Corner::UpperLeft}, {true, eng::GridLayoutGroup::Corner::UpperRight}};
    for (const auto& c : cases) {
        // Only the reading direction differs between the cases. The grid stays the same and its
        // start corner moves to the right, so each row fills from that side.
        BoardScene s([&](DataManager& dm) { dm.rightToLeftWords = c.rtl; });
        s.play({category("Garden", {"big red apple tree"})});
        eng::SceneObject* area = s.h.find("Canvas/Board/LettersFields");
        auto* grid = area->getComponent<eng::GridLayoutGroup>();
        ASSERT_NE(grid, nullptr);
        // One-line and two-line answers use different layout groups; a two-line board must not
        // keep the horizontal one next to its grid.
        EXPECT_EQ(area->getComponent<eng::HorizontalLayoutGroup>(), nullptr);
        // 15 letters, 3 spaces and 2 leading spacers make 20 cells, ten in each of the two rows.
        EXPECT_EQ(area->childCount(), 20u);
        EXPECT_EQ(grid->constraint, eng::GridLayoutGroup::Constraint::FixedRowCount);
        EXPECT_EQ(grid->constraintCount, 2);
        EXPECT_EQ(grid->startCorner, c.corner);
        // The ten columns share a width that shrinks as the screen ratio grows: at a ratio of 1.5
        // a cell is 850 / 10 = 85 wide.
        EXPECT_NEAR(grid->cellSize.x, 850 * 1.5f / Common::CheckScreenRatio() / 10, 0.01);
        EXPECT_EQ(s.fields().size(), 15u);
        solve(s);
        s.h.step(1);
        EXPECT_TRUE(UIManager::levelCompleted) << "rtl " << c.rtl;
    }
}

TEST(LevelFlow, KeyboardTypesLettersAndBackspaceDeletes) {
    BoardScene s([](DataManager& dm) { dm.fullLettersCount = 8; });
    // Eight buttons hold C, A, T and five X, so X can be typed as a wrong letter and Q has no
    // button at all.
    s.play({category("Animals", {"cat"})}, {U'x'});
    s.h.key("c");
    s.h.key("x");
    EXPECT_EQ(s.shownAnswer(), "CX.");
    s.h.key("backspace");
    EXPECT_EQ(s.shownAnswer(), "C..");
    s.h.key("a");
    s.h.key("q");  // no such letter: nothing happens
    // The other keys are lower case and this one is a capital; both have to find the same capital
    // letter on the buttons.
    s.h.key("T");
    s.h.step(1);
    EXPECT_TRUE(UIManager::levelCompleted);
}

TEST(LevelFlow, UnicodeAnswersPlay) {
    // One key fills one field, accents included. "ß" is shown as the single capital "ẞ" and not as
    // "SS", which would need a field more than the answer has. In the last case the accent follows
    // its "a" as a separate code point, yet a single "â" key must fill that field, so the answer
    // has to be composed before it is split into letters.
    struct Case {
        const char* answer;
        std::vector<const char*> keys;
        const char* shown;
    } cases[] = {
        {"Schildkröte", {"s", "c", "h", "i", "l", "d", "k", "r", "ö", "t", "e"}, "SCHILDKRÖTE"},
        {"pingüino", {"p", "i", "n", "g", "ü", "i", "n", "o"}, "PINGÜINO"},
        {"Château", {"c", "h", "â", "t", "e", "a", "u"}, "CHÂTEAU"},
        {"Straße", {"s", "t", "r", "a", "ß", "e"}, "STRAẞE"},
        {"cha\xCC\x82teau", {"c", "h", "â", "t", "e", "a", "u"}, "CHÂTEAU"},  // decomposed in the content
    };
    for (const auto& c : cases) {
        // Twelve buttons have room for the longest answer here, the 11 letters of "Schildkröte".
        BoardScene s([](DataManager& dm) { dm.fullLettersCount = 12; });
        s.play({category("Animals", {c.answer})}, {U'x'});
        for (const char* k : c.keys) s.h.key(k);
        EXPECT_EQ(s.shownAnswer(), c.shown);
        s.h.step(1);
        EXPECT_TRUE(UIManager::levelCompleted) << c.answer;
    }
    // Solving reveals every letter, "ß" included.
    BoardScene s;
    s.play({category("Animals", {"Fußball"})});
    solve(s);
    EXPECT_EQ(s.shownAnswer(), "FUẞBALL");
    s.h.step(1);
    EXPECT_TRUE(UIManager::levelCompleted);
}

TEST(LevelFlow, BetweenLevelsVideoEverySoManyLevels) {
    Common::BetweenLevelsVideo v;
    v.videoAds = true;
    v.showAdAfterLevel = 3;
    std::vector<int> solved;
    // The function is given the level about to open, so the level just solved is one less. With a
    // video every 3 levels it is due before levels 4, 7 and 10, that is after 3, 6 and 9.
    for (int next = 2; next <= 11; ++next)
        if (Common::IsBetweenLevelsVideoDue(v, next)) solved.push_back(next - 1);
    EXPECT_EQ(solved, (std::vector<int>{3, 6, 9}));
    // Each entry spoils a single condition of a setup that is otherwise due, so a failure points
    // at the condition named in why.
    struct Off {
        const char* why;
        void (*change)(Common::BetweenLevelsVideo&);
    } offs[] = {{"every 0 levels", [](auto& s) { s.showAdAfterLevel = 0; }},
                {"ads not allowed", [](auto& s) { s.adsAllowed = false; }},
                {"doubled reward", [](auto& s) { s.doubleCoins = true; }},
                {"no video ads", [](auto& s) { s.videoAds = false; }},
                {"another network", [](auto& s) { s.adMob = true; }}};
    for (const auto& o : offs) {
        // Works on a fresh copy, so one change does not carry over into the next. Level 4 is the
        // one asked about because the unchanged settings do show a video before it.
        Common::BetweenLevelsVideo s = v;
        o.change(s);
        EXPECT_FALSE(Common::IsBetweenLevelsVideoDue(s, 4)) << o.why;
    }
}

TEST(LevelFlow, ABoardOpenedWithoutTheGameDataLogsAndKeepsRunning) {
    // Uses the bare harness and loads the board scene directly, without the data that BoardScene
    // prepares for the other tests.
    test::Harness h;
    h.loadScene(1);
    // Thirty frames give a board without data time to fail in its updates as well as at its start;
    // the scene must still be there afterwards.
    h.step(30);
    EXPECT_TRUE(h.logged(LevelManager::kStartFailed));
    EXPECT_TRUE(h.find("Canvas/Board", true));
}

// A level of a mode this build cannot play opens with the letter board, and the log names the mode.
TEST(LevelFlow, AModeNotInThisBuildIsNamedWhenItsLevelOpens) {
    // The modes are asked for at run time, so the list follows the build: a mode that becomes
    // playable drops out of this test by itself.
    const std::vector<GameType> missing = [] {
        std::vector<GameType> v;
        for (GameType t : {GameType::Pixel, GameType::Erasure, GameType::Planks, GameType::ImageText,
                           GameType::ChoseAnAnswer, GameType::FourImages})
            if (!BoardModes::isPlayable(t)) v.push_back(t);
        return v;
    }();
    // Skipping shows in the test report that nothing was checked, where an empty loop would count
    // as a pass.
    if (missing.empty()) GTEST_SKIP() << "every mode is in this build";
    for (GameType type : missing) {
        SCOPED_TRACE(gameTypeName(type));
        BoardScene s;
        TasksDictionary c = category("Animals", {"cat"}, type);
        // This mode's level also gets wrong answers to choose from; the other modes are given only
        // the answer.
        if (type == GameType::ChoseAnAnswer) c.Levels[0].wrongAnswers = {"dog", "cow", "pig"};
        s.play({c});
        EXPECT_TRUE(s.h.logged(std::string("The ") + gameTypeName(type) + " mode is not in this build"));
        EXPECT_FALSE(s.letters().empty()) << "the level is played with the letter board";
    }
}
