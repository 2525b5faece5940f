// What the answer row tells the player beyond the answer check: a wrong full answer, and letters
// taken back by a tap on their field.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/render/Png.h"
#include "engine/ui/Image.h"
#include "game/board/WrongAnswerFeedback.h"
#include "tests/game/board/BoardFixture.h"

using boardtest::BoardScene;
using boardtest::category;

namespace {
long count(const std::vector<std::string>& sounds, const std::string& name) {
    return std::count(sounds.begin(), sounds.end(), name);
}

// What a second of frames did to the row: how far it swung, whether any field was tinted away from
// its colour, and the sounds.
struct Watched {
    float widestSwing = 0;
    bool tinted = false;
    std::vector<std::string> sounds;
};
// `shot`: a picture of the fifth frame for LEXIPIC_SHOTS, under that name.
Watched watchRow(BoardScene& s, float seconds, const char* shot = nullptr) {
    Watched w;
    eng::SceneObject* row = s.board()->lettersFields.get();
    const eng::Vec2 rest = row->rect.anchoredPosition;
    std::vector<eng::Color> colors;
    for (LetterField* f : s.fields()) colors.push_back(f->getComponent<eng::Image>()->color);
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
        s.h.step(1);
        if (i == 4 && shot && std::getenv("LEXIPIC_SHOTS"))
            eng::savePngFile(std::string(std::getenv("LEXIPIC_SHOTS")) + "/" + shot, *s.h.screenshot());
        w.widestSwing = std::max(w.widestSwing, std::abs(row->rect.anchoredPosition.x - rest.x));
        EXPECT_EQ(row->rect.anchoredPosition.y, rest.y);
        for (size_t k = 0; k < colors.size(); ++k)
            if (!(s.fields()[k]->getComponent<eng::Image>()->color == colors[k])) w.tinted = true;
    }
    EXPECT_EQ(row->rect.anchoredPosition.x, rest.x) << "the row comes to rest where it stood";
    for (size_t k = 0; k < colors.size(); ++k)
        EXPECT_TRUE(s.fields()[k]->getComponent<eng::Image>()->color == colors[k]) << "field " << k << " keeps its colour";
    w.sounds = s.h.takeSounds();
    return w;
}
}  // namespace

TEST(WrongAnswer, ShakesFlashesAndSoundsOncePerFillingOnlyWithTheSetting) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        BoardScene s([on](DataManager& dm) {
            dm.fullLettersCount = 3;
            dm.wrongAnswerFeedback = on;
        });
        s.play({category("Animals", {"cat"})});
        for (const char* l : {"T", "A"}) ASSERT_TRUE(s.tapLetter(l));
        s.h.takeSounds();
        Watched partly = watchRow(s, 0.3f);
        EXPECT_EQ(partly.widestSwing, 0) << "a field still empty is not an answer";
        ASSERT_TRUE(s.tapLetter("C"));
        Watched full = watchRow(s, 1.0f, on ? "wrong_answer.png" : nullptr);
        EXPECT_EQ(count(full.sounds, "wrong"), on ? 1 : 0) << "once, though the check runs every frame";
        EXPECT_EQ(full.widestSwing > 10, on);
        EXPECT_EQ(full.tinted, on);
        EXPECT_FALSE(UIManager::levelCompleted);

        // Taking one letter back and filling the fields again is a new answer.
        s.h.key("backspace");
        ASSERT_TRUE(s.tapLetter("C"));
        EXPECT_EQ(count(watchRow(s, 1.0f).sounds, "wrong"), on ? 1 : 0);
    }
}

TEST(WrongAnswer, ARightAnswerIsNotShownWrong) {
    BoardScene s([](DataManager& dm) {
        dm.fullLettersCount = 3;
        dm.wrongAnswerFeedback = true;
    });
    s.play({category("Animals", {"cat", "dog"})});
    for (const char* l : {"C", "A", "T"}) ASSERT_TRUE(s.tapLetter(l));
    s.h.step(2);
    EXPECT_TRUE(UIManager::levelCompleted);
    EXPECT_EQ(count(s.h.takeSounds(), "wrong"), 0);
    auto* feedback = s.board()->lettersFields->getComponent<WrongAnswerFeedback>();
    EXPECT_TRUE(!feedback || !feedback->playing());
}

// The row's authored look is used as it stands; a scene without one gets the defaults.
TEST(WrongAnswer, TheAuthoredFeedbackOfTheRowIsTheOnePlayed) {
    BoardScene s([](DataManager& dm) {
        dm.fullLettersCount = 2;
        dm.wrongAnswerFeedback = true;
    });
    s.open({category("Animals", {"ab"})});
    auto* authored = s.board()->lettersFields->getComponent<WrongAnswerFeedback>();
    if (!authored) authored = s.board()->lettersFields->addComponent<WrongAnswerFeedback>();
    authored->shakeDistance = 0;
    authored->errorColor = eng::Color::rgba(0x00FF00FF);
    s.waitForInput();
    for (const char* l : {"B", "A"}) ASSERT_TRUE(s.tapLetter(l));
    s.h.step(6);
    EXPECT_EQ(s.board()->lettersFields->getComponents<WrongAnswerFeedback>().size(), 1u);
    EXPECT_TRUE(authored->playing());
    const eng::Color c = s.fields()[0]->getComponent<eng::Image>()->color;
    EXPECT_GT(c.g, c.r) << "tinted toward the authored colour";
}

// A tap on the last filled field takes its letter back where the settings allow it; Backspace (the
// delete button's key) then goes on with the letter before it.
TEST(TakeBackByTap, FollowsTheSettingsAndKeepsTheDeleteOrder) {
    struct Case {
        bool removeCleaningButtons, tapFieldTakesLetterBack;
        bool takesBack;
    };
    const Case cases[] = {
        {false, false, false},
        {false, true, true},
        {true, false, true},
        {true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "removeCleaningButtons " << c.removeCleaningButtons
                                        << ", tapFieldTakesLetterBack " << c.tapFieldTakesLetterBack);
        BoardScene s([&c](DataManager& dm) {
            dm.fullLettersCount = 3;
            dm.removeCleaningButtons = c.removeCleaningButtons;
            dm.tapFieldTakesLetterBack = c.tapFieldTakesLetterBack;
        });
        s.play({category("Animals", {"abc"})});
        EXPECT_EQ(s.h.find("Canvas/Board/CleanButtons", true) != nullptr, !c.removeCleaningButtons);
        ASSERT_TRUE(s.tapLetter("B"));
        ASSERT_TRUE(s.tapLetter("A"));
        s.h.tap(s.fields()[1]->object()->path());
        EXPECT_EQ(s.shownAnswer(), c.takesBack ? "B.." : "BA.");
        EXPECT_EQ(s.letter("A") != nullptr, c.takesBack);
        s.h.key("backspace");
        EXPECT_EQ(s.shownAnswer(), c.takesBack ? "..." : "B..");
    }
}

TEST(TakeBackByTap, ALockedLetterAndAPausedBoardKeepTheirFields) {
    BoardScene s([](DataManager& dm) {
        dm.fullLettersCount = 3;
        dm.tapFieldTakesLetterBack = true;
    });
    s.play({category("Animals", {"abc"})});
    ASSERT_TRUE(Common::RevealLetter(s.board()->fields(), s.board()->letters(), LevelManager::rightAnswerList));
    ASSERT_TRUE(s.tapLetter("C"));
    s.h.tap(s.fields()[0]->object()->path());
    EXPECT_EQ(s.shownAnswer(), "AC.") << "a letter a hint placed stays";
    LevelManager::isPaused = true;
    s.h.tap(s.fields()[1]->object()->path());
    EXPECT_EQ(s.shownAnswer(), "AC.") << "nothing moves while the board is paused";
}
