// The first-time pointers on the board: once per installation, one at a time with a pause after
// each, off without `enableEducation`, where they are placed, and the board's callers reaching them.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "game/board/Education.h"
#include "game/board/LetterOps.h"
#include "tests/game/board/BoardFixture.h"

using boardtest::BoardScene;
using boardtest::category;

namespace {

constexpr const char* kHintsPref = "education_hints";

void withEducation(DataManager& dm) { dm.enableEducation = true; }

std::vector<eng::SceneObject*> arrows() { return eng::World::get().findAllNamed(Education::kArrowTemplate); }
eng::SceneObject* textBox() {
    auto all = eng::World::get().findAllNamed(Education::kTextTemplate);
    return all.size() == 1 ? all[0] : nullptr;
}

// A press on the empty background above the board, which closes a pointer shown for a second.
void press(BoardScene& s) { s.h.tapAt({300, 100}); }

// Fills every field with the answer's letters in the wrong order ("cat" → "tac").
void answerWrongly(BoardScene& s) {
    for (const char* l : {"T", "A", "C"}) ASSERT_TRUE(s.tapLetter(l)) << l;
}

eng::SceneObject* object(BoardScene& s, const std::string& path) {
    eng::SceneObject* o = s.h.find(path);
    EXPECT_TRUE(o) << path;
    return o;
}

}  // namespace

TEST(TutorialPointers, AWrongAnswerPointsAtTheHintsOncePerInstallation) {
    BoardScene s(withEducation);
    s.play({category("Animals", {"cat", "cat"})});
    answerWrongly(s);
    s.h.wait(1.9);
    EXPECT_TRUE(arrows().empty()) << "the hints pointer waits two seconds";
    s.h.wait(0.2);
    ASSERT_EQ(arrows().size(), 1u);
    ASSERT_TRUE(textBox());
    s.h.step(2);
    EXPECT_EQ(textBox()->getComponentInChildren<eng::Text>()->text, "Stuck? Tap here for hints.");
    EXPECT_EQ(eng::Prefs::getInt(kHintsPref), 1) << "marked as shown when it appears";

    press(s);
    EXPECT_EQ(arrows().size(), 1u) << "a pointer stays at least a second";
    s.h.wait(1);
    press(s);
    s.h.step(1);
    EXPECT_TRUE(arrows().empty());
    EXPECT_FALSE(textBox());

    // Never again on this installation, on this board or the next...
    Common::ClearAll(s.board()->fields());
    s.h.wait(1.5);
    answerWrongly(s);
    s.h.wait(3);
    EXPECT_TRUE(arrows().empty());
    s.h.loadScene(1);
    s.waitForInput();
    answerWrongly(s);
    s.h.wait(3);
    EXPECT_TRUE(arrows().empty());

    // ...until the preferences lose the key.
    eng::Prefs::deleteKey(kHintsPref);
    Common::ClearAll(s.board()->fields());
    answerWrongly(s);
    s.h.wait(2.1);
    EXPECT_EQ(arrows().size(), 1u);
}

// The player who taps the hints button as soon as its pointer appears opens the hints popup; the
// pointer must not stay over the popup waiting for another press.
TEST(TutorialPointers, APressInItsFirstSecondClosesItWhenTheSecondIsOver) {
    BoardScene s(withEducation);
    s.play({category("Animals", {"cat"})});
    LevelManager::TryToEducate(ElementType::education_hints, object(s, "Canvas/Board/HintsButton"));
    s.h.wait(2.1);
    ASSERT_EQ(arrows().size(), 1u);
    ASSERT_TRUE(s.h.tap("Canvas/Board/HintsButton"));
    s.h.step(2);
    EXPECT_TRUE(s.h.find("Canvas/HintsPopup", true)) << "the tap reached the button";
    EXPECT_EQ(arrows().size(), 1u) << "still its first second";
    s.h.wait(1);
    EXPECT_TRUE(arrows().empty()) << "closed with no further press";
    EXPECT_FALSE(textBox());
}

TEST(TutorialPointers, APreferenceThatIsNotAnIntCountsAsNotShown) {
    struct Case {
        const char* name;
        std::function<void()> store;
        bool shown;
    };
    const Case cases[] = {
        {"absent", [] {}, false},
        {"zero", [] { eng::Prefs::setInt(kHintsPref, 0); }, false},
        {"one", [] { eng::Prefs::setInt(kHintsPref, 1); }, true},
        {"text", [] { eng::Prefs::setString(kHintsPref, "shown"); }, false},
    };
    test::Harness h;
    for (const Case& c : cases) {
        eng::Prefs::deleteAll();
        c.store();
        EXPECT_EQ(Education::WasShown(ElementType::education_hints), c.shown) << c.name;
    }
}

TEST(TutorialPointers, OneAtATimeAndAPauseAfterEach) {
    BoardScene s(withEducation);
    s.play({category("Animals", {"cat"})});
    eng::SceneObject* menu = object(s, "Canvas/TopBar/MenuButton");
    eng::SceneObject* clear = object(s, "Canvas/Board/CleanButtons/Clear");

    // Two requests in one frame: the first is shown, the second is dropped and not marked.
    LevelManager::TryToEducate(ElementType::education_clear, menu);
    LevelManager::TryToEducate(ElementType::education_bet, clear);
    s.h.wait(1.1);
    ASSERT_EQ(arrows().size(), 1u);
    EXPECT_EQ(eng::Prefs::getInt("education_clear"), 1);
    EXPECT_FALSE(eng::Prefs::has("education_bet"));

    s.h.wait(1);
    press(s);
    s.h.step(1);
    ASSERT_TRUE(arrows().empty());

    // Within the second after it closed a request is dropped; after it, one is taken.
    LevelManager::TryToEducate(ElementType::education_bet, clear);
    s.h.wait(1);
    EXPECT_TRUE(arrows().empty());
    EXPECT_FALSE(eng::Prefs::has("education_bet"));
    s.h.wait(0.2);
    LevelManager::TryToEducate(ElementType::education_bet, clear);
    s.h.wait(0.6);
    EXPECT_EQ(arrows().size(), 1u);
    EXPECT_EQ(eng::Prefs::getInt("education_bet"), 1);
}

TEST(TutorialPointers, NoneWithoutEnableEducation) {
    BoardScene s;
    s.play({category("Animals", {"cat"})});
    EXPECT_FALSE(LevelManager::educ);
    answerWrongly(s);
    LevelManager::TryToEducate(ElementType::education_clear, object(s, "Canvas/TopBar/MenuButton"));
    s.h.wait(3);
    EXPECT_TRUE(arrows().empty());
    EXPECT_FALSE(eng::Prefs::has(kHintsPref));
    EXPECT_FALSE(eng::Prefs::has("education_clear"));
}

TEST(TutorialPointers, PlacementFollowsTheKeysTable) {
    // A stand-in for the mode frame button, found by its registered name as the real one is.
    struct FrameButton : eng::Component {
        const char* typeName() const override { return Education::kFrameButton; }
    };
    struct Case {
        ElementType key;
        bool frameButton;
        eng::Vec2 arrow, text;  // world offsets from the object
        float rotation;
        int sorting;
    };
    const Case cases[] = {
        {ElementType::education_description, false, {0, 0.5f}, {-1.0f, 1.4f}, 180, 7},
        {ElementType::education_clear, false, {0, 0.7f}, {0, 1.6f}, 180, 0},
        // The table says right; the frame button of a mode puts the text on its left.
        {ElementType::education_pixelate_button, true, {0, 0.7f}, {-1.0f, 1.6f}, 180, 0},
    };
    BoardScene s(withEducation);
    s.play({category("Animals", {"cat"})});
    eng::SceneObject* target = eng::World::get().create("Target", s.h.find("Canvas"));
    target->rect.sizeDelta = {100, 100};
    eng::ui::setWorldPosition(*target, {0, -1});
    for (const Case& c : cases) {
        SCOPED_TRACE(elementTypeName(c.key));
        if (c.frameButton) target->attach(std::make_unique<FrameButton>());
        LevelManager::TryToEducate(c.key, target);
        s.h.wait(1.8);
        ASSERT_EQ(arrows().size(), 1u);
        eng::SceneObject* a = arrows()[0];
        eng::SceneObject* t = textBox();
        ASSERT_TRUE(t);
        const eng::Vec2 at = eng::ui::worldPosition(*target);
        EXPECT_NEAR(eng::ui::worldPosition(*a).x - at.x, c.arrow.x, 1e-3);
        EXPECT_NEAR(eng::ui::worldPosition(*a).y - at.y, c.arrow.y, 1e-3);
        EXPECT_NEAR(eng::ui::worldPosition(*t).x - at.x, c.text.x, 1e-3);
        EXPECT_NEAR(eng::ui::worldPosition(*t).y - at.y, c.text.y, 1e-3);
        EXPECT_FLOAT_EQ(a->rect.rotation, c.rotation);
        for (eng::SceneObject* o : {a, t}) {
            eng::Canvas* own = o->getComponent<eng::Canvas>();
            EXPECT_EQ(own ? own->sortingOrder : 0, c.sorting);
            EXPECT_EQ(own != nullptr, c.sorting != 0);
        }
        s.h.wait(1);
        press(s);
        s.h.wait(1.1);
        ASSERT_TRUE(arrows().empty());
    }
}

// On a choose-an-answer level the answers lie under the hints button: the press that closes a box
// there would pick an answer the box hid. The pointer comes from above instead, its box off them.
TEST(TutorialPointers, TheHintsPointerOfAChoiceLevelKeepsOffTheAnswers) {
    for (const GameType type : {GameType::Default, GameType::ChoseAnAnswer}) {
        SCOPED_TRACE(gameTypeName(type));
        BoardScene s(withEducation);
        TasksDictionary c = category("Animals", {"cat"}, type);
        if (type == GameType::ChoseAnAnswer) c.Levels[0].wrongAnswers = {"dog", "cow", "pig"};
        s.play({c});
        eng::SceneObject* hints = s.board()->hintsButton->object();
        LevelManager::TryToEducate(ElementType::education_hints, hints);
        s.h.wait(2.5);
        ASSERT_EQ(arrows().size(), 1u);
        const float below = eng::ui::worldPosition(*hints).y - eng::ui::worldPosition(*textBox()).y;
        EXPECT_EQ(below > 0, type == GameType::Default) << "the box's height under the button: " << below;
    }
}

TEST(TutorialPointers, ATextBoxByTheScreensEdgeStaysOnScreen) {
    BoardScene s(withEducation);
    s.play({category("Animals", {"cat"})});
    // The hints button sits at the right edge, and its text goes further right.
    LevelManager::TryToEducate(ElementType::education_hints, s.board()->hintsButton->object());
    s.h.wait(2.5);
    eng::SceneObject* t = textBox();
    ASSERT_TRUE(t);
    const eng::Rect r = t->rect.screenRect;
    EXPECT_GE(r.x, 0);
    EXPECT_LE(r.x + r.w, 1080);
    EXPECT_GT(r.w, 500) << "at full size once it has appeared";
}

TEST(TutorialPointers, LeavingTheBoardWhileOneWaitsLetsTheNextBoardShowPointers) {
    BoardScene s(withEducation);
    s.play({category("Animals", {"cat", "cat"})});
    LevelManager::TryToEducate(ElementType::education_clear, object(s, "Canvas/TopBar/MenuButton"));
    s.h.step(10);
    s.h.loadScene(1);
    s.waitForInput();
    EXPECT_FALSE(eng::Prefs::has("education_clear")) << "it never appeared";
    s.h.wait(1);  // the pause that follows an ended pointer
    LevelManager::TryToEducate(ElementType::education_clear, object(s, "Canvas/TopBar/MenuButton"));
    s.h.wait(1.1);
    EXPECT_EQ(arrows().size(), 1u);
}

TEST(TutorialPointers, TheBoardsCallersReachTheirPointers) {
    struct Case {
        const char* name;
        BoardScene::Configure configure;
        std::function<void(BoardScene&)> act;
        ElementType key;
        std::function<eng::SceneObject*(BoardScene&)> target;
    };
    const Case cases[] = {
        {"a wrong answer: the hints button", withEducation, answerWrongly, ElementType::education_hints,
         [](BoardScene& b) { return b.board()->hintsButton->object(); }},
        {"a letter tapped without cleaning buttons: the answer fields",
         [](DataManager& dm) {
             dm.enableEducation = true;
             dm.removeCleaningButtons = true;
         },
         [](BoardScene& b) { ASSERT_TRUE(b.tapLetter("C")); }, ElementType::education_clear,
         [](BoardScene& b) { return b.board()->lettersFields.get(); }},
        {"a letter tapped where a tap on its field takes it back: the answer fields",
         [](DataManager& dm) {
             dm.enableEducation = true;
             dm.tapFieldTakesLetterBack = true;
         },
         [](BoardScene& b) { ASSERT_TRUE(b.tapLetter("C")); }, ElementType::education_clear,
         [](BoardScene& b) { return b.board()->lettersFields.get(); }},
        {"the simplified popup's description button",
         [](DataManager& dm) {
             dm.enableEducation = true;
             dm.simplifiedWinPopup = true;
             dm.imageDescriptionButton = true;
         },
         [](BoardScene& b) {
             for (const char* l : {"C", "A", "T"}) ASSERT_TRUE(b.tapLetter(l));
             ASSERT_TRUE(b.h.waitFor("Canvas/SimpleWinPopup/Panel/Extras/Description", 2));
         },
         ElementType::education_description,
         [](BoardScene& b) { return b.h.find("Canvas/SimpleWinPopup/Panel/Extras/Description"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardScene s(c.configure);
        auto levels = category("Animals", {"cat", "cat"});
        levels.Levels[0].imageDescription = "Cat: animal, pet";
        s.play({levels});
        c.act(s);
        s.h.wait(2.2);
        ASSERT_EQ(arrows().size(), 1u);
        EXPECT_EQ(eng::Prefs::getInt(Education::PreferenceKey(c.key)), 1);
        eng::SceneObject* target = c.target(s);
        ASSERT_TRUE(target);
        EXPECT_NEAR(eng::ui::worldPosition(*arrows()[0]).x, eng::ui::worldPosition(*target).x, 1e-3);
    }
}

TEST(TutorialPointers, ALevelSolvedWhileOneWaitsShowsNoneOverItsPopup) {
    BoardScene s(withEducation);
    s.play({category("Animals", {"cat", "cat"})});
    // The take-back pointer is asked for with the first letter placed; the answer is finished
    // before its delay ends.
    for (const char* l : {"C", "A", "T"}) ASSERT_TRUE(s.tapLetter(l)) << l;
    s.h.wait(1.5);
    EXPECT_TRUE(arrows().empty());
    EXPECT_FALSE(eng::Prefs::has("education_clear")) << "kept for a later level";
}
