// Letter operations on a live board: taps, delete, clear, swipe and the three word hints.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "game/board/LetterOps.h"
#include "tests/game/board/BoardFixture.h"

using boardtest::BoardScene;
using boardtest::category;

namespace {
// Scene paths handed to the harness's tap. A board with removeCleaningButtons set hides the parent
// CleanButtons, so the tests that tap these leave that setting alone.
const char* kDelete = "Canvas/Board/CleanButtons/Delete";
const char* kClear = "Canvas/Board/CleanButtons/Clear";

// A placed letter stays in the list and only stops being interactable, so this counts the letters
// still free to tap, not the size of the list.
int interactableCount(const std::vector<Letter*>& letters) {
    int n = 0;
    for (Letter* l : letters) n += l->interactable() ? 1 : 0;
    return n;
}
}  // namespace

TEST(LetterOps, TapThenDeleteTakesLettersBackLastFirst) {
    // Two letter buttons for a two-letter answer: the board holds just A and B, with no wrong
    // letters.
    BoardScene s([](DataManager& dm) { dm.fullLettersCount = 2; });
    s.play({category("Animals", {"ab"})});
    ASSERT_EQ(s.letters().size(), 2u);
    ASSERT_TRUE(s.tapLetter("B"));
    ASSERT_TRUE(s.tapLetter("A"));
    // Letters fill the fields in tap order, whatever the answer is. In shownAnswer a dot stands
    // for an empty field, so one delete turns "BA" into "B.".
    EXPECT_EQ(s.shownAnswer(), "BA");
    EXPECT_EQ(interactableCount(s.letters()), 0);

    ASSERT_TRUE(s.h.tap(kDelete));
    EXPECT_EQ(s.shownAnswer(), "B.");
    EXPECT_NE(s.letter("A"), nullptr);
    ASSERT_TRUE(s.h.tap(kDelete));
    EXPECT_EQ(s.shownAnswer(), "..");
    EXPECT_EQ(interactableCount(s.letters()), 2);
}

TEST(LetterOps, TapWithEveryFieldFullDoesNothing) {
    // Four buttons minus the two answer letters leave two for the filler, so X can be tapped twice
    // and fill both fields with wrong letters.
    BoardScene s([](DataManager& dm) { dm.fullLettersCount = 4; });
    s.play({category("Animals", {"ab"})}, {U'x'});
    ASSERT_TRUE(s.tapLetter("X"));
    ASSERT_TRUE(s.tapLetter("X"));
    EXPECT_EQ(s.shownAnswer(), "XX");
    Letter* a = s.letter("A");
    // The tap itself has to land, so the unchanged answer comes from the full fields and not from
    // a missed button.
    ASSERT_TRUE(s.h.tap(a->object()->path()));
    EXPECT_TRUE(a->interactable());
    EXPECT_EQ(s.shownAnswer(), "XX");
}

TEST(LetterOps, DeleteStopsAtALockedField) {
    BoardScene s([](DataManager& dm) { dm.fullLettersCount = 6; });
    s.play({category("Animals", {"abc"})}, {U'x'});
    // The reveal locks A into the first field and takes it off rightAnswerList, which is shared
    // static state: the next reveal goes on from the letter after it.
    Common::RevealOneLetter(s.board()->fields(), s.board()->letters(), LevelManager::rightAnswerList);
    ASSERT_TRUE(s.tapLetter("X"));
    EXPECT_EQ(s.shownAnswer(), "AX.");
    ASSERT_TRUE(s.h.tap(kDelete));
    EXPECT_EQ(s.shownAnswer(), "A..");
    // The button still accepts the tap, but the last filled field is now the locked A, so nothing
    // is removed.
    ASSERT_TRUE(s.h.tap(kDelete));
    EXPECT_EQ(s.shownAnswer(), "A..");
    EXPECT_TRUE(s.fields()[0]->isLocked);
}

TEST(LetterOps, RevealReturnsTypedLettersAndExtendsTheLockedPrefix) {
    BoardScene s([](DataManager& dm) { dm.fullLettersCount = 8; });
    s.play({category("Animals", {"abcd"})}, {U'x'});
    Common::RevealOneLetter(s.board()->fields(), s.board()->letters(), LevelManager::rightAnswerList);
    ASSERT_TRUE(s.tapLetter("X"));
    ASSERT_TRUE(s.tapLetter("D"));
    EXPECT_EQ(s.shownAnswer(), "AXD.");
    // X and D sit in the second and third fields. The reveal first sends both back to the board,
    // then puts B in the second field, so "AXD." becomes "AB.." and D leaves a gap although it was
    // a right letter.
    Common::RevealOneLetter(s.board()->fields(), s.board()->letters(), LevelManager::rightAnswerList);
    EXPECT_EQ(s.shownAnswer(), "AB..");
    EXPECT_TRUE(s.fields()[1]->isLocked);
    EXPECT_NE(s.letter("D"), nullptr);  // back on the board
    // The consumed letters never match again.
    int empty = 0;
    // A revealed letter's button loses its text, while a typed one gets its text back on return.
    // Two reveals, A and B, therefore leave two blank buttons.
    for (Letter* l : s.letters()) empty += l->text().empty() ? 1 : 0;
    EXPECT_EQ(empty, 2);
}

TEST(LetterOps, RevealSkipsTheSpacersOfATwoLineAnswer) {
    BoardScene s;
    s.play({category("Animals", {"big red apple tree"})});
    // Cells "__big_red_apple_tree": the first letter sits behind two spacers.
    ASSERT_EQ(LevelManager::twoLineRightAnswer, "__big_red_apple_tree");
    // The 18 characters plus two leading spacers make two rows of ten: "__big_red_" and
    // "apple_tree". Spacer cells are not in fields(), so field 0 is already the B.
    Common::RevealOneLetter(s.board()->fields(), s.board()->letters(), LevelManager::rightAnswerList);
    EXPECT_EQ(s.fields()[0]->getText(), "B");
    EXPECT_EQ(LevelManager::rightAnswerList.front(), U'i');
    // Three more reveals give I, G and R; the last one has to step over the gap between "big" and
    // "red".
    for (int i = 0; i < 3; ++i)
        Common::RevealOneLetter(s.board()->fields(), s.board()->letters(), LevelManager::rightAnswerList);
    EXPECT_EQ(s.shownAnswer().substr(0, 4), "BIGR");
}

TEST(LetterOps, ClearButtonReturnsEveryUnlockedLetter) {
    BoardScene s([](DataManager& dm) { dm.fullLettersCount = 6; });
    s.play({category("Animals", {"abc"})}, {U'x'});
    Common::RevealOneLetter(s.board()->fields(), s.board()->letters(), LevelManager::rightAnswerList);
    ASSERT_TRUE(s.tapLetter("C"));
    ASSERT_TRUE(s.tapLetter("X"));
    // Drains the sounds of the earlier steps, so the check below sees those of the clear alone:
    // one "delete", though two letters go back.
    s.h.takeSounds();
    ASSERT_TRUE(s.h.tap(kClear));
    EXPECT_EQ(s.shownAnswer(), "A..");
    EXPECT_EQ(s.h.takeSounds(), std::vector<std::string>{"delete"});
}

// The cap falls as the answer grows: three wrong letters may stay for 3 answer letters, two for 5
// and one for 9. With 12 buttons the boards start with 9, 7 and 3 wrong letters, so there is more
// than the cap to remove in every case.
TEST(LetterOps, RemoveWrongLettersKeepsAtMostTheCap) {
    struct Case {
        const char* answer;
        int full;
        int cap;
    } cases[] = {{"abcdefghi", 12, 1}, {"abc", 12, 3}, {"abcde", 12, 2}};
    for (const auto& c : cases) {
        BoardScene s([&](DataManager& dm) { dm.fullLettersCount = c.full; });
        s.play({category("Animals", {c.answer})}, {U'x', U'y', U'z', U'q', U'w', U'v', U'k', U'j', U'm'});
        int maxLeft = 0;
        // Which letters go is random; fixed seeds make the 30 runs repeatable.
        for (uint32_t seed = 1; seed <= 30; ++seed) {
            eng::Random::initState(seed);
            // Removal works by switching letters off, so each seed needs them all switched on
            // again, or the count would only shrink from run to run.
            for (Letter* l : s.letters()) l->setInteractable(true);
            Common::RemoveWrongLetters(s.board()->fields(), s.board()->letters(), LevelManager::rightAnswerList);
            int wrongLeft = 0;
            for (Letter* l : s.letters()) {
                const std::string t = l->text();
                // Buttons show capitals and the answers are lower case. Comparing one byte is
                // enough because these answers and fillers are plain ASCII, and no filler occurs
                // in an answer.
                const bool inAnswer = std::string(c.answer).find(char(std::tolower(t[0]))) != std::string::npos;
                if (!inAnswer && l->interactable()) ++wrongLeft;
                if (inAnswer) EXPECT_TRUE(l->interactable()) << c.answer;
            }
            EXPECT_LE(wrongLeft, c.cap) << c.answer;
            maxLeft = std::max(maxLeft, wrongLeft);
        }
        // The check inside the loop is only an upper bound, which removing every wrong letter
        // would also pass.
        EXPECT_EQ(maxLeft, c.cap) << c.answer << ": the cap is reached with some seed";
    }
}

TEST(LetterOps, SolveEndsWhenAPassRevealsNothing) {
    BoardScene s([](DataManager& dm) { dm.fullLettersCount = 3; });
    s.play({category("Animals", {"abc"})});
    // An answer cell no letter button shows: the solve must stop instead of spinning.
    LevelManager::rightAnswerList = {U'a', U'?', U'c'};
    // The first pass places A. The second finds no button for '?' and ends the solve, so '?' and
    // 'c' stay in the list: the solve does not skip ahead to a letter it could place.
    Common::SolveTask(s.board()->fields(), s.board()->letters(), LevelManager::rightAnswerList);
    EXPECT_EQ(s.shownAnswer(), "A..");
    EXPECT_EQ(LevelManager::rightAnswerList.size(), 2u);
}

TEST(LetterOps, TapsWhileTheLettersAppearAreIgnored) {
    BoardScene s([](DataManager& dm) { dm.fullLettersCount = 3; });
    s.open({category("Animals", {"abc"})});
    s.h.step(3);
    ASSERT_TRUE(LevelManager::isPaused);
    // Calls the click handler directly, without the harness's pointer input, so the refusal has to
    // come from the handler itself while the level is paused.
    Common::LetterClick(s.letters()[0], s.board()->fields());
    EXPECT_EQ(s.shownAnswer(), "...");
    s.waitForInput();
    Common::LetterClick(s.letters()[0], s.board()->fields());
    // The order of the buttons is not assumed: whichever letter was clicked, the first field is
    // filled and the second is still empty.
    EXPECT_EQ(s.shownAnswer().find('.'), 1u);
}

TEST(LetterOps, SwipeOverTheFieldsClearsOnceBeyond200Pixels) {
    BoardScene s([](DataManager& dm) {
        dm.fullLettersCount = 4;
        dm.removeCleaningButtons = true;
    });
    s.play({category("Animals", {"abc"})}, {U'x'});
    EXPECT_FALSE(s.h.find("Canvas/Board/CleanButtons", true)) << "the delete and clear buttons are hidden";
    ASSERT_TRUE(s.tapLetter("A"));
    ASSERT_TRUE(s.tapLetter("X"));
    const std::string first = s.fields()[0]->object()->path();
    // The two drags lie on either side of the threshold: 150 pixels leave the answer alone, 250
    // clear it. The second empties all the fields, not just the one the drag began on.
    s.h.drag(first, {150, 0}, 10);
    EXPECT_EQ(s.shownAnswer(), "AX.");
    s.h.drag(first, {250, 0}, 10);
    EXPECT_EQ(s.shownAnswer(), "...");
    EXPECT_FALSE(s.fields()[0]->isDragged);
}

TEST(LetterOps, TapOnAFilledFieldEmptiesItWithoutCleaningButtons) {
    BoardScene s([](DataManager& dm) {
        dm.fullLettersCount = 3;
        dm.removeCleaningButtons = true;
    });
    s.play({category("Animals", {"abc"})});
    ASSERT_TRUE(s.tapLetter("B"));
    ASSERT_TRUE(s.tapLetter("A"));
    // Only the tapped field is emptied and the A behind it does not move up. The next letter goes
    // into the first gap, so C lands in front of A.
    ASSERT_TRUE(s.h.tap(s.fields()[0]->object()->path()));
    EXPECT_EQ(s.shownAnswer(), ".A.");
    ASSERT_TRUE(s.tapLetter("C"));
    EXPECT_EQ(s.shownAnswer(), "CA.");
}
