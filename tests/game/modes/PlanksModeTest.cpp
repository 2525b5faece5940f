// Planks mode on the board: the grid, resumed planks, hits and misses with their price, the
// crosshair and the back key, direct taps, and the frame button.
#include <gtest/gtest.h>

#include <set>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Button.h"
#include "game/modes/PlanksManager.h"
#include "game/board/BoardModes.h"
#include "tests/game/modes/ModesFixture.h"

using nlohmann::json;

using modestest::ModeBoard;

namespace {

// Builds the saved level for the "Vehicles" category that these tests play. The order of `planks`
// matters, because the tests compare the resumed list with it element by element.
std::shared_ptr<LevelInfo> savedWith(std::vector<int> planks) {
    auto info = std::make_shared<LevelInfo>("Vehicles", 1);
    info->openedPlanks = std::move(planks);
    return info;
}

// The plank's rectangle in screen pixels, in the same space as the picture's screenRect, so the
// two can be compared directly. `n` is not checked and must lie within `planks`.
eng::Rect rectOf(PlanksManager* m, int n) { return m->planks[static_cast<size_t>(n)]->rect.screenRect; }

TEST(PlanksMode, TwentyFivePlanksInCreationOrderFromTheUpperLeftRowByRow) {
    ModeBoard s([](DataManager& dm) { dm.isMovingAimType = false; });
    s.playMode("Vehicles", GameType::Planks, nullptr, {"car"});
    auto* m = s.mode<PlanksManager>();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->planks.size(), 25u);
    const eng::Rect picture = s.picture()->object()->rect.screenRect;
    for (int n = 0; n < 25; ++n) {
        const eng::Rect r = rectOf(m, n);
        // The column is n % 5 and the row is n / 5, with y growing downwards. Plank 7, for
        // example, is in column 2 of row 1, so its corner lies two fifths of the picture's width
        // across and one fifth of its height down. One pixel of tolerance absorbs rounding.
        EXPECT_NEAR(r.x, picture.x + (n % 5) * picture.w / 5, 1) << n;
        EXPECT_NEAR(r.y, picture.y + (n / 5) * picture.h / 5, 1) << n;
        EXPECT_NEAR(r.w, picture.w / 5, 1) << n;
        EXPECT_TRUE(m->planks[static_cast<size_t>(n)]->getComponent<eng::Image>()->enabled());
    }
    // Direct mode has no aim button.
    EXPECT_FALSE(s.modeButton()->activeSelf());
}

TEST(PlanksMode, ResumedPlanksStayOpenInTheirOrderAndTheNextHitIsAppended) {
    ModeBoard s([](DataManager& dm) { dm.isMovingAimType = false; });
    s.playMode("Vehicles", GameType::Planks, savedWith({3, 7}), {"car"});
    auto* m = s.mode<PlanksManager>();
    EXPECT_EQ(m->planksOppened, (std::vector<int>{3, 7}));
    // Goes through the whole grid, so a plank opened by mistake fails the test as surely as a
    // saved one left closed.
    for (int n = 0; n < 25; ++n) EXPECT_EQ(m->isOpen(n), n == 3 || n == 7) << n;

    // A tap on plank 12, through the pointer.
    const int coins = DataManager::coins;
    // Empties the record of sounds played so far, so that the later comparison sees only what the
    // tap caused.
    s.h.takeSounds();
    ASSERT_TRUE(s.h.tap(m->planks[12]->path()));
    EXPECT_TRUE(m->isOpen(12));
    // The level state is checked as well as the component, since the reopened board below resumes
    // from what was recorded there.
    EXPECT_EQ(LevelManager::GetCurrentState()->openedPlanks, (std::vector<int>{3, 7, 12}));
    EXPECT_EQ(DataManager::coins, coins - modestest::kPlankCost);
    EXPECT_EQ(s.h.takeSounds(), std::vector<std::string>{"shot"});
    EXPECT_TRUE(s.h.find("Canvas/Board/PictureHolder/TaskImage/Puff", true));
    // Slightly longer than the puff's life, so the check does not depend on the exact frame in
    // which it goes.
    s.h.wait(2.1);
    EXPECT_FALSE(s.h.find("Canvas/Board/PictureHolder/TaskImage/Puff")) << "the puff goes after 2 s";

    s.reopen();
    // Reopening loads the scene anew, so the mode has to be fetched again; the old pointer
    // belonged to the board that was left.
    m = s.mode<PlanksManager>();
    EXPECT_EQ(m->planksOppened, (std::vector<int>{3, 7, 12}));
}

TEST(PlanksMode, SavedPlanksOutsideTheGridAreDroppedWithAWarning) {
    // Saved with a larger grid, now 3 x 3.
    ModeBoard s([](DataManager& dm) {
        dm.isMovingAimType = false;
        dm.gridSize = 3;
    });
    // With 3 x 3 planks the valid numbers are 0 to 8. So 12 and -1 fall outside, the second 2 is a
    // repeat, and 2 and 8 remain in their saved order.
    s.playMode("Vehicles", GameType::Planks, savedWith({2, 12, 8, -1, 2}), {"car"});
    auto* m = s.mode<PlanksManager>();
    EXPECT_EQ(m->planks.size(), 9u);
    EXPECT_EQ(m->planksOppened, (std::vector<int>{2, 8}));
    EXPECT_TRUE(s.h.logged("Saved plank 12"));
    EXPECT_TRUE(s.h.logged("Saved plank -1"));
}

TEST(PlanksMode, WithoutTheCoinsATapChangesNothing) {
    ModeBoard s([](DataManager& dm) { dm.isMovingAimType = false; });
    s.playMode("Vehicles", GameType::Planks, nullptr, {"car"});
    auto* m = s.mode<PlanksManager>();
    // One coin short of the price, 14 against 15, which pins the limit itself.
    DataManager::coins = modestest::kPlankCost - 1;
    s.h.takeSounds();
    ASSERT_TRUE(s.h.tap(m->planks[0]->path()));
    EXPECT_FALSE(m->isOpen(0));
    EXPECT_EQ(s.h.takeSounds(), std::vector<std::string>{"wrong"});
    EXPECT_TRUE(LevelManager::GetCurrentState()->openedPlanks.empty());
}

// Tests with the moving crosshair. Each test gets its own board, but `m` stays null until open()
// has run, so open() comes first in every test.
class MovingAim : public testing::Test {
protected:
    void open(std::shared_ptr<LevelInfo> saved = nullptr) {
        s.playMode("Vehicles", GameType::Planks, std::move(saved), {"car"});
        m = s.mode<PlanksManager>();
        ASSERT_TRUE(m && m->isMovingAimType);
    }
    // Null while there is no crosshair, so callers that use the result directly must be aiming.
    AimHandler* aim() const { return m->aimGo ? m->aimGo->getComponent<AimHandler>() : nullptr; }
    // The plank the crosshair is over now (the topmost where neighbours overlap), or -1.
    int plankUnderAim() const {
        // Colliders that belong to no plank are passed over. The outer loop follows the order of
        // the physics query, so with overlapping planks the first one reported wins, not the one
        // with the lowest number.
        for (auto* c : eng::Physics2D::overlapPointAll(aim()->position(), eng::Physics2D::kDefaultLayerMask))
            for (size_t n = 0; n < m->planks.size(); ++n)
                if (m->planks[n] == c->object()) return static_cast<int>(n);
        return -1;
    }
    eng::Animator* animator() const { return s.modeButton()->getComponent<eng::Animator>(); }

    // This setting is applied after the fixture's prices and sounds, while the game data is being
    // configured and before a level opens.
    ModeBoard s{[](DataManager& dm) { dm.isMovingAimType = true; }};
    PlanksManager* m = nullptr;
};

TEST_F(MovingAim, TheCrosshairRunsRoundTheEdgesAndAShotKnocksThePlankUnderIt) {
    open();
    EXPECT_TRUE(s.modeButton()->activeSelf());
    EXPECT_EQ(s.modeButton()->rect.sizeDelta, (eng::Vec2{140 + PlanksManager::kAimButtonGrowth, 140 + PlanksManager::kAimButtonGrowth}));
    // Planks take no taps in this mode.
    s.h.tap(m->planks[12]->path());
    EXPECT_FALSE(m->isOpen(12));

    s.h.takeSounds();
    ASSERT_TRUE(s.h.tap("Canvas/Board/ModeButton"));
    ASSERT_TRUE(m->isAiming);
    ASSERT_TRUE(aim());
    EXPECT_EQ(s.h.takeSounds(), std::vector<std::string>{"startAim"});
    EXPECT_TRUE(animator()->getBool("isLooping"));
    // Only a change from white is required here; the exact tint is left open.
    EXPECT_NE(s.modeButton()->getComponent<eng::Image>()->color, eng::Color::white());

    // The crosshair keeps inside its range and heads for the right, top, left and bottom edges in turn.
    std::vector<int> sides;
    for (int frame = 0; frame < 600; ++frame) {
        const eng::Vec2 p = aim()->position();
        EXPECT_GE(p.x, m->leftBounds.x - 1e-3f);
        EXPECT_LE(p.x, m->rightBounds.x + 1e-3f);
        EXPECT_GE(p.y, m->leftBounds.y - 1e-3f);
        EXPECT_LE(p.y, m->rightBounds.y + 1e-3f);
        // Records a side only when it changes, so the many frames spent heading for one edge give
        // a single entry.
        if (sides.empty() || sides.back() != aim()->currentSide) sides.push_back(aim()->currentSide);
        s.h.step(1);
    }
    // Five entries cover all four edges and the return to the first one.
    ASSERT_GE(sides.size(), 5u);
    // The formula yields 2, 3, 4, 1, 2: for i = 2 it is 3 % 4 + 1 = 4, and for i = 3 it is 4 % 4 +
    // 1 = 1.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(sides[i], static_cast<int>((i + 1) % 4 + 1)) << i;

    // Must be read before the tap, because the shot takes the crosshair away. No frame is stepped
    // here in between, so the crosshair does not move on.
    const int target = plankUnderAim();
    ASSERT_GE(target, 0);
    const int coins = DataManager::coins;
    ASSERT_TRUE(s.h.tap("Canvas/Board/ModeButton"));
    EXPECT_FALSE(m->isAiming);
    EXPECT_TRUE(m->isOpen(target));
    EXPECT_EQ(LevelManager::GetCurrentState()->openedPlanks, std::vector<int>{target});
    EXPECT_EQ(DataManager::coins, coins - modestest::kPlankCost);
    EXPECT_EQ(s.h.takeSounds(), std::vector<std::string>{"shot"});
    // The crosshair's removal and the button's look are checked one frame later, while the opened
    // plank, the price and the sound are checked straight after the tap.
    s.h.step(1);
    EXPECT_FALSE(s.h.find("Canvas/Board/PictureHolder/Aim"));
    EXPECT_FALSE(animator()->getBool("isLooping"));
    EXPECT_EQ(s.modeButton()->getComponent<eng::Image>()->color, eng::Color::white());
}

TEST_F(MovingAim, AShotAtAnOpenCellIsAMissThatCostsTheSame) {
    // With all 25 planks open the shot misses wherever the crosshair happens to be, so the test
    // does not depend on timing.
    std::vector<int> all(25);
    for (int n = 0; n < 25; ++n) all[static_cast<size_t>(n)] = n;
    open(savedWith(all));
    const int coins = DataManager::coins;
    ASSERT_TRUE(s.h.tap("Canvas/Board/ModeButton"));
    s.h.wait(0.5);
    // Drops the sound of starting to aim, leaving only that of the shot.
    s.h.takeSounds();
    ASSERT_TRUE(s.h.tap("Canvas/Board/ModeButton"));
    EXPECT_EQ(s.h.takeSounds(), std::vector<std::string>{"miss"});
    EXPECT_EQ(DataManager::coins, coins - modestest::kPlankCost);
    // The list must stay as it was: a miss adds no second entry for a cell that is already open.
    EXPECT_EQ(LevelManager::GetCurrentState()->openedPlanks, all);
}

TEST_F(MovingAim, TheBackKeyDropsTheCrosshairWithoutACharge) {
    open();
    // Taken before aiming starts, so the later comparison covers both starting to aim and giving
    // up.
    const int coins = DataManager::coins;
    ASSERT_TRUE(s.h.tap("Canvas/Board/ModeButton"));
    s.h.wait(0.3);
    s.h.key("back");
    s.h.step(1);
    EXPECT_FALSE(m->isAiming);
    EXPECT_FALSE(s.h.find("Canvas/Board/PictureHolder/Aim"));
    EXPECT_EQ(DataManager::coins, coins);
    EXPECT_TRUE(LevelManager::GetCurrentState()->openedPlanks.empty());
    EXPECT_FALSE(animator()->getBool("isLooping"));
    EXPECT_EQ(s.modeButton()->getComponent<eng::Image>()->color, eng::Color::white());
    // The next press aims again.
    ASSERT_TRUE(s.h.tap("Canvas/Board/ModeButton"));
    EXPECT_TRUE(m->isAiming);
}

TEST(PlanksMode, WithoutCleaningButtonsTheFrameButtonAimsAndNothingElseChangesLook) {
    ModeBoard s([](DataManager& dm) {
        dm.isMovingAimType = true;
        dm.removeCleaningButtons = true;
    });
    s.playMode("Vehicles", GameType::Planks, nullptr, {"car"});
    auto* m = s.mode<PlanksManager>();
    EXPECT_TRUE(m->aimBtnRight);
    EXPECT_FALSE(s.modeButton()->activeSelf());
    // The planks must let the pointer through, since aiming goes through the button and not
    // through them.
    for (auto& p : m->planks) EXPECT_FALSE(p->getComponent<eng::Image>()->raycastTarget);
    eng::SceneObject* frame = s.h.find("Canvas/Board/PictureHolder/border/InteractiveBtn", true);
    ASSERT_TRUE(frame);
    auto* img = frame->getComponent<eng::Image>();
    EXPECT_EQ(img->color, UIManager::levelColor);
    ASSERT_TRUE(s.h.tap(frame->path()));
    EXPECT_TRUE(m->isAiming);
    // Unlike the mode button, which is tinted while aiming and turns white afterwards, the frame
    // button keeps the level colour before, during and after aiming.
    EXPECT_EQ(img->color, UIManager::levelColor);
    EXPECT_FALSE(frame->getComponent<eng::Animator>()->getBool("isLooping"));
    s.h.key("back");
    s.h.step(1);
    EXPECT_EQ(img->color, UIManager::levelColor);
}

}  // namespace

TEST(PlanksMode, WithoutAFrameThePictureAimsThroughThePlanks) {
    ModeBoard s([](DataManager& dm) { dm.isMovingAimType = true; });
    // A level played as choose-an-answer: the frame button is wanted, but the frame is not tagged.
    s.playMode("Vehicles", GameType::Default, nullptr, {"car"});
    // The level was opened in the default mode so that the tag can be removed before the planks
    // mode looks for its frame. The tag and both level types must be set before the starter runs.
    s.h.find("Canvas/Board/PictureHolder")->tag = "Untagged";
    LevelManager::type = GameType::ChoseAnAnswer;
    LevelManager::initialType = GameType::Planks;
    BoardModes::starter(GameType::Planks)(*s.board(), LevelManager::GetCurrentState());
    s.h.step(1);
    auto* m = s.mode<PlanksManager>();
    ASSERT_TRUE(m);
    EXPECT_TRUE(s.h.logged("Error. Using task image as button."));
    EXPECT_FALSE(m->aimBtnRight);
    // A tap on the middle of the picture (a plank lies there) reaches the picture and aims.
    const json tap = s.h.command("tap " + m->planks[12]->path());
    // Plank 12 is the centre cell, row 2 and column 2 of the 5 x 5 grid. The command is used
    // because its reply names the object that was hit, which shows that the tap passed through the
    // plank.
    EXPECT_EQ(tap.value("hit", ""), s.picture()->object()->path());
    EXPECT_TRUE(m->isAiming);
}
