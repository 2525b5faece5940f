// The choose-an-answer mode on a live board: the stake, the picks, the chance, the removal hints,
// resumed levels and tasks of other modes played as a choice. Prices are the worked values of a
// stake of 20: reward 40, hints 7, 13 and 8.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"
#include "engine/render/Png.h"
#include "engine/ui/Text.h"
#include "game/board/BoardModes.h"
#include "game/modes/ChoseAnAnswerBox.h"
#include "game/modes/ChoseAnAnswerManager.h"
#include "tests/game/board/BoardFixture.h"

using boardtest::BoardScene;
using boardtest::category;

namespace {

const char* kBetBox = "Canvas/BetBox";
const char* kBetButton = "Canvas/BetBox/Panel/BetButton";

// Passed to BoardScene as its setup step. A clip that does not load is skipped, so a test that
// looks for its name fails there and not here.
void withSounds(DataManager& dm) {
    auto* music = dm.getComponent<MusicManager>();
    for (const char* s : {"trill", "error", "finish", "rain"})
        if (auto clip = eng::AudioClip::load(std::string("Sounds/") + s)) music->sounds.push_back(clip);
}

// "door" with three wrong answers, then a second level.
TasksDictionary home(GameType type = GameType::ChoseAnAnswer) {
    // Two levels, so a finished first level can move the record on to level 2. Three wrong answers
    // also make a task of another type play as a choice.
    TasksDictionary c = category("Home", {"door", "bed"}, type);
    c.Levels[0].wrongAnswers = {"shower", "window", "bed"};
    c.Levels[1].wrongAnswers = {"door", "chair", "soap"};
    return c;
}

// Looked up on every call because each scene has its own box. Null when there is none, which
// shown() and answer() allow for.
ChoseAnAnswerBox* box() { return eng::World::get().findObjectOfType<ChoseAnAnswerBox>(); }

// The labels of the answers on screen.
std::set<std::string> shown() {
    // A set, so the order in which the answers are dealt does not matter. Labels are upper case:
    // the content's "door" is compared as "DOOR". The result is empty while the bet box waits.
    std::set<std::string> out;
    if (ChoseAnAnswerBox* b = box())
        for (auto& label : b->buttons)
            if (label && label->object()->activeInHierarchy()) out.insert(label->text);
    return out;
}

// Relies on buttons[i] and button(i) being the same slot. Visibility is not checked, so a removed
// answer can still be found and its flags read.
eng::Button* answer(const std::string& text) {
    ChoseAnAnswerBox* b = box();
    for (size_t i = 0; b && i < b->buttons.size(); ++i)
        if (b->buttons[i] && b->buttons[i]->text == text) return b->button(i);
    return nullptr;
}

// Also false when the answer or its animator is missing, so a mistyped label would satisfy an
// EXPECT_FALSE; the text must match the label exactly.
bool flag(const std::string& text, const char* name) {
    eng::Button* b = answer(text);
    auto* a = b ? b->getComponent<eng::Animator>() : nullptr;
    return a && a->getBool(name);
}

// Goes through a tap on the button's path, not a direct call, so whether the answer accepts input
// is tested too.
bool pick(BoardScene& s, const std::string& text) {
    eng::Button* b = answer(text);
    return b && s.h.tap(b->object()->path());
}

bool has(const std::vector<std::string>& sounds, const std::string& name) {
    return std::find(sounds.begin(), sounds.end(), name) != sounds.end();
}

// Writes a picture only when the environment variable names a folder; no check depends on it.
void shot(BoardScene& s, const char* name) {
    if (const char* out = std::getenv("LEXIPIC_SHOTS")) eng::savePngFile(std::string(out) + "/" + name + ".png", *s.h.screenshot());
}

// The prices of hints 6, 7 and 8, then entry 9, which equals the level's bet in these tests: 20
// with a stake, 10 without.
std::vector<int> choicePrices() {
    const auto& c = LevelManager::GetCostValues();
    return {c[6], c[7], c[8], c[9]};
}

// Opens the hints popup and buys hint button `name` ("Reveal", "Remove", "Solve": hints 6, 7, 8).
bool buy(BoardScene& s, const std::string& name) {
    // The step between the two taps gives the popup time to open. Reveal removes one wrong answer,
    // Remove two, and Solve buys the chance.
    if (!s.h.tap("Canvas/Board/HintsButton")) return false;
    s.h.step(1);
    return s.h.tap("Canvas/HintsPopup/Panel/" + name);
}

}  // namespace

// Worked through: 25 coins less the stake of 20 leave 5, and the reward of 2 × 20 makes 45.
TEST(ChoseAnAnswer, WithEnoughCoinsTheStakeIsTakenAtOnceAndARightPickPaysTwice) {
    BoardScene s(withSounds);
    DataManager::coins = 25;
    s.play({home()});
    EXPECT_EQ(DataManager::coins, 5);
    EXPECT_EQ(LevelManager::GetCurrentState()->levelBet, 20);
    EXPECT_EQ(LevelManager::completeLvlCoins, 40);
    EXPECT_EQ(choicePrices(), (std::vector<int>{7, 13, 8, 20}));
    EXPECT_FALSE(s.h.find(kBetBox, true)) << "the bet box is gone before it is drawn";
    EXPECT_FALSE(s.h.find("Canvas/Board/LettersPanel", true)) << "the letter tray is hidden";
    EXPECT_FALSE(s.h.find("Canvas/Board/CleanButtons", true));
    EXPECT_TRUE(s.letters().empty());
    EXPECT_EQ(shown(), (std::set<std::string>{"DOOR", "SHOWER", "WINDOW", "BED"}));
    shot(s, "choice_dealt");

    // Clears what was played while dealing, so the sounds read at the end come from the pick
    // onwards.
    s.h.takeSounds();
    ASSERT_TRUE(pick(s, "DOOR"));
    EXPECT_TRUE(UIManager::levelCompleted);
    EXPECT_TRUE(flag("DOOR", "ClickedRight"));
    EXPECT_EQ(DataManager::coins, 45);
    // The record already stands at level 2 before the win popup appears, so leaving during the
    // wait does not replay the level.
    auto rec = s.record("Home");
    EXPECT_EQ(rec->currentLevel, 2);
    EXPECT_TRUE(rec->failedLevels.empty());
    s.h.wait(2.1);
    EXPECT_TRUE(s.h.find("Canvas/WinPopup", true)) << "the popup follows 2 seconds after the pick";
    EXPECT_EQ(s.h.find("Canvas/WinPopup/Reward/Text")->getComponent<eng::Text>()->text, "+40");
    const auto sounds = s.h.takeSounds();
    EXPECT_TRUE(has(sounds, "blup"));
    EXPECT_TRUE(has(sounds, "trill"));
}

// 15 coins do not cover the stake of 20. The scene is opened with open() and input is awaited only
// after the bet, since no answers are dealt before it.
TEST(ChoseAnAnswer, WithTooFewCoinsTheBetBoxWaitsUntilThePlayerHasTheStake) {
    BoardScene s;
    DataManager::coins = 15;
    s.open({home()});
    s.h.step(5);
    ASSERT_TRUE(s.h.find(kBetBox, true));
    EXPECT_FALSE(LevelManager::isPaused) << "the hints and the menu work while the box waits";
    EXPECT_EQ(s.h.find("Canvas/BetBox/Panel/Stakes/Stake/Text")->getComponent<eng::Text>()->text, "20");
    EXPECT_EQ(s.h.find("Canvas/BetBox/Panel/Stakes/Reward/Text")->getComponent<eng::Text>()->text, "40");
    EXPECT_TRUE(shown().empty());
    shot(s, "choice_bet_box");

    // A bet that cannot be paid changes neither coins nor record, and the box stays for another
    // try.
    s.h.takeSounds();
    ASSERT_TRUE(s.h.tap(kBetButton));
    EXPECT_TRUE(has(s.h.takeSounds(), "wrong"));
    EXPECT_EQ(DataManager::coins, 15);
    EXPECT_EQ(LevelManager::GetCurrentState()->levelBet, 0);
    EXPECT_TRUE(s.h.find(kBetBox, true));

    // Exactly the stake is enough: 20 - 20 leaves 0.
    DataManager::coins = 20;
    ASSERT_TRUE(s.h.tap(kBetButton));
    EXPECT_TRUE(has(s.h.takeSounds(), "coins"));
    EXPECT_EQ(DataManager::coins, 0);
    EXPECT_EQ(LevelManager::GetCurrentState()->levelBet, 20);
    s.waitForInput();
    EXPECT_FALSE(s.h.find(kBetBox, true));
    EXPECT_EQ(shown().size(), 4u);
}

// The stake is already gone when the pick is made, 200 - 20 = 180. With the deduction the loss is
// another 40, leaving 140; without it the coins stay at 180. The level counts as played either
// way, so the record moves on and lists level 1 as failed with the same amount.
TEST(ChoseAnAnswer, AWrongPickEndsTheLevelAsFailedAndShowsTheRightAnswer) {
    struct Case {
        bool deduct;
        int reward;
    } cases[] = {{true, -40}, {false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deduct);
        BoardScene s([&](DataManager& dm) {
            withSounds(dm);
            dm.deductCoinsWhenWrong = c.deduct;
        });
        s.play({home()});
        EXPECT_EQ(DataManager::coins, 180);
        s.h.takeSounds();
        ASSERT_TRUE(pick(s, "BED"));
        EXPECT_TRUE(UIManager::levelCompleted);
        EXPECT_TRUE(flag("BED", "ClickedFalse"));
        EXPECT_EQ(LevelManager::completeLvlCoins, c.reward);
        EXPECT_EQ(DataManager::coins, 180 + c.reward);
        auto rec = s.record("Home");
        EXPECT_EQ(rec->currentLevel, 2);
        EXPECT_EQ(rec->failedLevels, (std::vector<FailedLevel>{{1, c.reward}}));
        // The reveal is delayed: checked as not yet shown right after the pick, then as shown 1.3
        // seconds later.
        EXPECT_FALSE(flag("DOOR", "Right"));
        s.h.wait(1.3);
        EXPECT_TRUE(flag("DOOR", "Right")) << "the right answer is revealed";
        EXPECT_TRUE(has(s.h.takeSounds(), "error"));
        if (c.deduct) shot(s, "choice_lost");
    }
}

TEST(ChoseAnAnswer, ABoughtChanceForgivesOneWrongPickAndIsPaidBackWhenUnused) {
    {
        BoardScene s;
        s.play({home()});
        ASSERT_TRUE(buy(s, "Solve"));
        EXPECT_EQ(DataManager::coins, 200 - 20 - 8);
        EXPECT_TRUE(LevelManager::GetCurrentState()->chanseUsed);
        // The answers loop as long as the chance is unspent; the forgiven pick below stops them.
        for (auto& a : ChoseAnAnswerManager::animators) EXPECT_TRUE(a->getBool("isLoop"));
        shot(s, "choice_chance");

        ASSERT_TRUE(pick(s, "BED"));
        EXPECT_FALSE(UIManager::levelCompleted) << "the mistake is forgiven";
        EXPECT_FALSE(LevelManager::isPaused);
        EXPECT_TRUE(flag("BED", "ClickedFalse"));
        // The forgiven answer is written to the record, which is how a resumed level can tell that
        // the chance is spent.
        EXPECT_EQ(LevelManager::GetCurrentState()->disclosedAnswers, (std::vector<std::string>{"BED"}));
        EXPECT_EQ(DataManager::coins, 172) << "a forgiven mistake costs nothing";
        for (auto& a : ChoseAnAnswerManager::animators) EXPECT_FALSE(a->getBool("isLoop"));
        s.h.wait(1.1);
        // The result of the tap is ignored; what counts is that the level stays undecided.
        pick(s, "BED");
        EXPECT_FALSE(UIManager::levelCompleted) << "the answer shown wrong takes no second pick";
        ASSERT_TRUE(pick(s, "SHOWER"));
        EXPECT_TRUE(UIManager::levelCompleted) << "the next wrong pick decides";
        // The deduction is not switched on here, so the failure is recorded with 0 and the coins
        // stay at 172.
        EXPECT_EQ(s.record("Home")->failedLevels, (std::vector<FailedLevel>{{1, 0}}));
        EXPECT_EQ(DataManager::coins, 172);
    }
    {
        // An unused chance adds its price to the reward: 40 + 8 = 48, and 172 + 48 = 220.
        BoardScene s;
        s.play({home()});
        ASSERT_TRUE(buy(s, "Solve"));
        ASSERT_TRUE(pick(s, "DOOR"));
        EXPECT_EQ(LevelManager::completeLvlCoins, 40 + 8);
        EXPECT_EQ(DataManager::coins, 200 - 20 - 8 + 48);
    }
}

TEST(ChoseAnAnswer, RemovalHintsHideWrongAnswersAndAreNotSoldWithNoneLeft) {
  {
    BoardScene s;
    s.play({home()});
    ASSERT_TRUE(buy(s, "Reveal"));
    // The record is shared, so the same pointer shows the answers added by the later hints.
    auto rec = LevelManager::GetCurrentState();
    ASSERT_EQ(rec->disclosedAnswers.size(), 1u);
    const std::string first = rec->disclosedAnswers[0];
    EXPECT_NE(first, "DOOR");
    EXPECT_TRUE(flag(first, "WrongHide"));
    EXPECT_FALSE(answer(first)->interactable) << "a removed answer takes no pick";
    EXPECT_EQ(DataManager::coins, 200 - 20 - 7);
    EXPECT_EQ(ChoseAnAnswerManager::wrongAnswers.size(), 2u);

    ASSERT_TRUE(buy(s, "Reveal"));
    // Uses the hint directly, without the popup. This is the third removal, so no wrong answer is
    // left while the right one stays.
    s.board()->UseHint(6);
    EXPECT_EQ(rec->disclosedAnswers.size(), 3u);
    EXPECT_FALSE(flag("DOOR", "WrongHide"));
    const int coins = DataManager::coins;
    s.board()->UseHint(6);
    s.board()->UseHint(7);
    EXPECT_EQ(DataManager::coins, coins) << "nothing left to remove: nothing sold";
    EXPECT_EQ(rec->disclosedAnswers.size(), 3u);
  }
  {
    // The second removal hint takes two answers for 13, one coin less than two single removals at
    // 7.
    BoardScene s;
    s.play({home()});
    ASSERT_TRUE(buy(s, "Remove"));
    auto rec = LevelManager::GetCurrentState();
    ASSERT_EQ(rec->disclosedAnswers.size(), 2u);
    for (const std::string& hidden : rec->disclosedAnswers) EXPECT_TRUE(flag(hidden, "WrongHide")) << hidden;
    EXPECT_EQ(DataManager::coins, 200 - 20 - 13);
  }
}

TEST(ChoseAnAnswer, AResumedLevelDealsAgainAndRestoresItsDisclosedAnswers) {
    struct Case {
        std::vector<std::string> disclosed;
        bool chance;
        // The animator flag a disclosed answer comes back with: WrongHide when it was removed by a
        // hint, WrongOnStart when it was a pick forgiven by the chance.
        const char* expectFlag;
    } cases[] = {
        {{"SHOWER", "BED"}, false, "WrongHide"},
        {{"BED"}, true, "WrongOnStart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectFlag);
        BoardScene s;
        // The saved bet marks the stake as paid, so nothing is taken and the prices follow from 20
        // again. The record must be stored before play() looks for it.
        auto saved = std::make_shared<LevelInfo>("Home", 1);
        saved->levelBet = 20;
        saved->disclosedAnswers = c.disclosed;
        saved->chanseUsed = c.chance;
        s.dm->saveInstance()->SetDirectoryState(saved);
        s.play({home()});
        EXPECT_EQ(DataManager::coins, 200) << "the stake was paid before";
        EXPECT_FALSE(s.h.find(kBetBox, true));
        EXPECT_EQ(choicePrices(), (std::vector<int>{7, 13, 8, 20}));
        EXPECT_EQ(LevelManager::completeLvlCoins, 40);
        EXPECT_EQ(shown().size(), 4u);
        for (const std::string& d : c.disclosed) {
            EXPECT_TRUE(flag(d, c.expectFlag)) << d;
            EXPECT_FALSE(answer(d)->interactable) << d;
        }
        // Disclosed answers no longer count as removable: 3 - 2 = 1 in the first case, 3 - 1 = 2
        // in the second.
        EXPECT_EQ(ChoseAnAnswerManager::wrongAnswers.size(), 3u - c.disclosed.size());
        for (auto& a : ChoseAnAnswerManager::animators) EXPECT_FALSE(a->getBool("isLoop")) << "the chance is spent";
    }
}

// A task of another mode with three wrong answers is a choice without a stake; its own mode's
// picture part starts after the choice board with the same record.
TEST(ChoseAnAnswer, AThreeWrongAnswersTaskOfTypePixelPlaysWithoutBets) {
    // The picture part of the pixelate mode, stood in for; the real one comes back at the end.
    struct Standin {
        // Read when the object is built, before setStarter() replaces it; the destructor puts it
        // back even if an ASSERT leaves the test early.
        BoardModes::Starter real = BoardModes::starter(GameType::Pixel);
        ~Standin() { BoardModes::setStarter(GameType::Pixel, real); }
    } standin;
    std::vector<std::string> started;
    BoardModes::setStarter(GameType::Pixel, [&](UIManager&, std::shared_ptr<LevelInfo> data) {
        // Notes whether the choice board existed at the moment of the call, which is what proves
        // the order.
        started.push_back(box() ? "after the choice board" : "before it");
        EXPECT_EQ(data, LevelManager::GetCurrentState());
    });
    {
        // Bets are allowed in the settings, yet the level must still turn them off for itself.
        BoardScene s([](DataManager& dm) { dm.withoutBets = false; });
        s.play({home(GameType::Pixel)});
        EXPECT_EQ(LevelManager::type, GameType::ChoseAnAnswer);
        EXPECT_EQ(LevelManager::initialType, GameType::Pixel);
        EXPECT_TRUE(LevelManager::withoutBets);
        EXPECT_EQ(started, (std::vector<std::string>{"after the choice board"}));
        EXPECT_FALSE(s.h.find(kBetBox, true));
        EXPECT_EQ(DataManager::coins, 200) << "no stake";
        EXPECT_EQ(LevelManager::completeLvlCoins, 10) << "the level's own reward";
        // The bet field holds the level's own reward of 10 although no coins were taken; the right
        // pick then gives 200 + 10 = 210.
        EXPECT_EQ(LevelManager::GetCurrentState()->levelBet, 10);
        EXPECT_EQ(choicePrices(), (std::vector<int>{4, 7, 5, 10}));
        EXPECT_NE(s.h.find("Canvas/Board/PictureHolder/TaskImage")->getComponent<eng::Image>()->sprite, nullptr)
            << "the picture stays for its mode";
        ASSERT_TRUE(pick(s, "DOOR"));
        EXPECT_EQ(DataManager::coins, 210);
    }
}
