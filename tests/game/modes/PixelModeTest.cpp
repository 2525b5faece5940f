// Pixelate mode on the board: the stages shown when a level resumes, a purchase's animation and
// price, the button's states and where the button is.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/ui/Button.h"
#include "game/board/BoardModes.h"
#include "game/modes/InteractiveBtn.h"
#include "game/modes/PixelManager.h"
#include "tests/game/modes/ModesFixture.h"

using modestest::ModeBoard;

namespace {

std::shared_ptr<LevelInfo> savedAt(int openedPictures) {
    auto info = std::make_shared<LevelInfo>("Fruit", 1);
    info->openedPictures = openedPictures;
    return info;
}

// The cells across the picture shows now; 0 for the clear picture (no pixelating material).
int cellsShown(ModeBoard& s) {
    eng::Image* p = s.picture();
    if (!p->material) return 0;
    EXPECT_EQ(p->material->kind(), eng::MaterialKind::PixelCells);
    EXPECT_EQ(p->material->getFloat(eng::Material::kPixelCountU), p->material->getFloat(eng::Material::kPixelCountV));
    return static_cast<int>(p->material->getFloat(eng::Material::kPixelCountU));
}

eng::Button* ownButton(ModeBoard& s) { return s.modeButton()->getComponent<eng::Button>(); }

struct ResumeCase {
    int saved;
    int cells;  // 0: the clear picture
    bool buttonOn;
    bool warns;
};

class PixelResume : public testing::TestWithParam<ResumeCase> {};

TEST_P(PixelResume, ShowsTheSavedStageAtOnce) {
    const ResumeCase& c = GetParam();
    ModeBoard s;
    s.playMode("Fruit", GameType::Pixel, savedAt(c.saved));
    auto* mode = s.mode<PixelManager>();
    ASSERT_TRUE(mode && mode->enabled());
    EXPECT_EQ(cellsShown(s), c.cells);
    EXPECT_EQ(ownButton(s)->interactable, c.buttonOn);
    EXPECT_TRUE(s.modeButton()->activeSelf());
    // The price shows while there is a stage to buy.
    EXPECT_EQ(s.h.find("Canvas/Board/ModeButton/Image", true) != nullptr, c.buttonOn);
    EXPECT_EQ(s.h.logged("saved pixelate stage"), c.warns);
}

INSTANTIATE_TEST_SUITE_P(Stages, PixelResume,
                         testing::Values(ResumeCase{0, 15, true, false}, ResumeCase{1, 20, true, false},
                                         ResumeCase{3, 0, false, false},
                                         // A stage beyond the last (a setting changed after the save).
                                         ResumeCase{7, 0, false, true}, ResumeCase{-2, 15, true, true}));

// Every purchase from the first stage to the clear picture: the cell counts the animation shows, the
// button while it runs, and the price taken only when it ends.
TEST(PixelMode, EachPurchaseCoarsensThenSharpensAndPaysAtTheEnd) {
    ModeBoard s;
    s.playMode("Fruit", GameType::Pixel);
    auto* mode = s.mode<PixelManager>();
    const std::vector<std::vector<int>> shown = {
        {14, 13, 12, 11, 10, 9, 8, 7, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
        {19, 18, 17, 16, 15, 14, 13, 12, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
        {24, 23, 22, 21, 20, 19, 18, 17, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
         36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50}};
    for (int stage = 0; stage < 3; ++stage) {
        const int coins = DataManager::coins;
        s.h.takeSounds();
        ASSERT_TRUE(s.h.tap("Canvas/Board/ModeButton")) << stage;
        EXPECT_FALSE(ownButton(s)->interactable);
        // The grid values the material is given, frame after frame, without repeats.
        std::vector<int> seen;
        for (int frame = 0; frame < 200 && mode->openedPics == stage; ++frame) {
            const int now = static_cast<int>(mode->pixelMaterial->getFloat(eng::Material::kPixelCountU));
            if (seen.empty() || seen.back() != now) seen.push_back(now);
            EXPECT_EQ(DataManager::coins, coins) << "paid before the animation ended";
            s.h.step(1);
        }
        seen.push_back(static_cast<int>(mode->pixelMaterial->getFloat(eng::Material::kPixelCountU)));
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), mode->arrayOfValues[static_cast<size_t>(stage)]);
        seen.erase(seen.begin());
        EXPECT_EQ(seen, shown[static_cast<size_t>(stage)]) << stage;
        EXPECT_EQ(DataManager::coins, coins - modestest::kPixelateCost);
        EXPECT_EQ(LevelManager::GetCurrentState()->openedPictures, stage + 1);
        EXPECT_EQ(s.h.takeSounds(), std::vector<std::string>{"pixelate"});
        EXPECT_EQ(ownButton(s)->interactable, stage < 2);
    }
    EXPECT_EQ(cellsShown(s), 0);
    // A tap on the spent button buys nothing.
    const int coins = DataManager::coins;
    s.h.tap("Canvas/Board/ModeButton");
    s.h.wait(1);
    EXPECT_EQ(DataManager::coins, coins);
    EXPECT_EQ(LevelManager::GetCurrentState()->openedPictures, 3);
}

TEST(PixelMode, WithoutTheCoinsTheStageCoinsAndButtonStay) {
    ModeBoard s;
    s.playMode("Fruit", GameType::Pixel, savedAt(1));
    DataManager::coins = modestest::kPixelateCost - 1;
    s.h.takeSounds();
    ASSERT_TRUE(s.h.tap("Canvas/Board/ModeButton"));
    s.h.wait(1.5);
    EXPECT_EQ(s.h.takeSounds(), std::vector<std::string>{"wrong"});
    EXPECT_EQ(cellsShown(s), 20);
    EXPECT_EQ(DataManager::coins, modestest::kPixelateCost - 1);
    EXPECT_EQ(LevelManager::GetCurrentState()->openedPictures, 1);
    EXPECT_TRUE(ownButton(s)->interactable);
}

TEST(PixelMode, LeavingDuringThePurchaseNeitherChargesNorRecords) {
    ModeBoard s;
    s.playMode("Fruit", GameType::Pixel);
    const int coins = DataManager::coins;
    ASSERT_TRUE(s.h.tap("Canvas/Board/ModeButton"));
    s.h.wait(0.2);
    s.reopen();
    EXPECT_EQ(DataManager::coins, coins);
    EXPECT_EQ(LevelManager::GetCurrentState()->openedPictures, 0);
    EXPECT_EQ(cellsShown(s), 15);
}

// The frame button: with removeCleaningButtons, and on a level played as choose-an-answer whose
// picture mode is Pixel.
TEST(PixelMode, TheFrameButtonTakesTheLevelColourAndSellsTheStage) {
    for (bool choice : {false, true}) {
        ModeBoard s([choice](DataManager& dm) { dm.removeCleaningButtons = !choice; });
        if (choice) {
            // The board as the choose-an-answer mode leaves it for the picture's own mode.
            s.playMode("Fruit", GameType::Default);
            LevelManager::type = GameType::ChoseAnAnswer;
            LevelManager::initialType = GameType::Pixel;
            BoardModes::starter(GameType::Pixel)(*s.board(), LevelManager::GetCurrentState());
            s.h.step(1);
        } else {
            s.playMode("Fruit", GameType::Pixel);
        }
        auto* mode = s.mode<PixelManager>();
        ASSERT_TRUE(mode);
        EXPECT_TRUE(mode->aimBtnRight);
        EXPECT_FALSE(s.modeButton()->activeSelf());
        eng::SceneObject* frame = s.h.find("Canvas/Board/PictureHolder/border/InteractiveBtn", true);
        ASSERT_TRUE(frame) << choice;
        auto* img = frame->getComponent<eng::Image>();
        EXPECT_EQ(img->color, UIManager::levelColor);
        EXPECT_EQ(img->sprite, frame->getComponent<InteractiveBtn>()->pixelateSprite);
        EXPECT_EQ(mode->pixelateButton.get(), frame->getComponent<eng::Button>());

        const int coins = DataManager::coins;
        const auto tap = s.h.command("tap " + frame->path());
        ASSERT_TRUE(tap.value("ok", false)) << tap.dump();
        s.h.wait(1.5);
        EXPECT_EQ(mode->openedPics, 1);
        EXPECT_EQ(DataManager::coins, coins - modestest::kPixelateCost);
    }
}

TEST(PixelMode, WithoutAFrameThePictureBecomesTheButton) {
    ModeBoard s([](DataManager& dm) { dm.removeCleaningButtons = true; });
    // A board whose picture frame is not tagged: the frame button has nowhere to go.
    s.open({boardtest::category("Fruit", {"apple"}, GameType::Default)});
    s.waitForInput();
    s.h.find("Canvas/Board/PictureHolder")->tag = "Untagged";
    LevelManager::initialType = GameType::Pixel;
    BoardModes::starter(GameType::Pixel)(*s.board(), LevelManager::GetCurrentState());
    s.h.step(1);
    EXPECT_TRUE(s.h.logged(InteractiveBtn::kPictureAsButton));
    auto* mode = s.mode<PixelManager>();
    EXPECT_FALSE(mode->aimBtnRight);
    eng::Button* b = s.picture()->getComponent<eng::Button>();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->transition, eng::Button::Transition::None);
    ASSERT_TRUE(s.h.tap(s.picture()->object()->path()));
    s.h.wait(1.5);
    EXPECT_EQ(mode->openedPics, 1);
}

TEST(PixelMode, EqualNeighbouringStagesStillFinishThePurchase) {
    ModeBoard s([](DataManager& dm) { dm.pixelateSecond = dm.pixelateFirst; });
    s.playMode("Fruit", GameType::Pixel);
    auto* mode = s.mode<PixelManager>();
    EXPECT_FLOAT_EQ(mode->SharpeningDelay(0), 0.2f);
    ASSERT_TRUE(s.h.tap("Canvas/Board/ModeButton"));
    s.h.wait(3);
    EXPECT_EQ(mode->openedPics, 1);
    EXPECT_TRUE(ownButton(s)->interactable);
}

}  // namespace
