// Scratch mode on the board: what a drag uncovers and costs, the brush size, and the mask file that
// carries the uncovered area to the next visit.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/StaticState.h"
#include "engine/io/Files.h"
#include "engine/render/Png.h"
#include "engine/ui/Layout.h"
#include "game/modes/ErasureManager.h"
#include "tests/game/modes/ModesFixture.h"

using modestest::ModeBoard;

namespace {

class Scratch : public testing::Test {
protected:
    void open(std::shared_ptr<LevelInfo> saved = nullptr) {
        s.playMode("Food", GameType::Erasure, std::move(saved), {"bread"});
        mode = s.mode<ErasureManager>();
        ASSERT_TRUE(mode && mode->maskTexture);
    }
    // The screen point whose scratch point (the finger plus the pen offset) lies at fractions (u, v)
    // of the picture from its lower-left corner.
    eng::Vec2 fingerFor(float u, float v) const {
        const eng::Rect r = s.picture()->object()->rect.screenRect;
        const eng::Vec2 scratch{r.x + r.w * u, r.y + r.h * (1 - v)};
        return ModeBoard::screenOf(eng::Camera::screenToWorldPoint(scratch) - mode->penOffest);
    }
    // Presses at (u, v) and moves right by `step` pixels a frame for `frames` frames, still pressed.
    void stroke(float u, float v, int frames, float step = 12) {
        eng::Vec2 p = fingerFor(u, v);
        s.press(p);
        for (int i = 0; i < frames; ++i) {
            p.x += step;
            s.moveTo(p);
        }
    }
    int opened() const {
        int n = 0;
        const uint8_t* d = mode->maskTexture->data();
        for (size_t i = 3; i < mode->maskTexture->byteSize(); i += 4) n += d[i] != 0;
        return n;
    }
    int liveHusks() const {
        int n = 0;
        for (auto* o : eng::World::get().findAllNamed("Husk")) n += o->activeInHierarchy();
        return n;
    }

    ModeBoard s;
    ErasureManager* mode = nullptr;
};

TEST_F(Scratch, ThirtyFramesThatChangeTheCoverCostOnePrice) {
    open();
    const int coins = DataManager::coins;
    EXPECT_EQ(opened(), 0);
    EXPECT_TRUE(s.h.find("Canvas/Board/PictureHolder/ScratchCover", true));
    // The press starts the stroke; each of the 29 moves after it stamps fresh cover away.
    stroke(0.1f, 0.5f, 29);
    EXPECT_GT(opened(), 0);
    EXPECT_EQ(mode->counter, 29);
    EXPECT_EQ(DataManager::coins, coins);
    EXPECT_TRUE(LevelManager::GetCurrentState()->maskPath.empty());
    s.moveTo(eng::Input::get().pointerPosition() + eng::Vec2{12, 0});
    EXPECT_EQ(mode->counter, 0);
    EXPECT_EQ(DataManager::coins, coins - modestest::kErasureCost);
    EXPECT_EQ(LevelManager::GetCurrentState()->maskPath, eng::files::join(s.h.dataDir(), "Foodmask.png"));
    EXPECT_TRUE(s.h.find("Canvas/Board/PictureHolder/Spatula", true)) << "the spatula shows while scratching";
    s.release();
    EXPECT_FALSE(s.h.find("Canvas/Board/PictureHolder/Spatula", true));
}

TEST_F(Scratch, AnUncoveredAreaCostsNothingButHusksStillFly) {
    open();
    mode->maskTexture->fill(eng::Color::white());
    mode->maskTexture->apply();
    const int coins = DataManager::coins;
    stroke(0.2f, 0.5f, 8);
    EXPECT_EQ(mode->counter, 0);
    EXPECT_EQ(DataManager::coins, coins);
    // With the counter at 0 every stamping frame sends a husk off (they live longer than 8 frames).
    EXPECT_EQ(liveHusks(), 8);
    s.release();
}

TEST_F(Scratch, PressingWithoutMovingAndAFingerAtRestDrawNothing) {
    open();
    s.press(fingerFor(0.5f, 0.5f));
    s.h.step(10);
    EXPECT_EQ(opened(), 0);
    EXPECT_FALSE(s.h.find("Canvas/Board/PictureHolder/Spatula", true));
    // After a move, the scratch point catches up with the finger and stops there: no frame of rest counts.
    stroke(0.3f, 0.5f, 5);
    s.h.step(20);
    const int counted = mode->counter, coins = DataManager::coins;
    s.h.step(240);
    EXPECT_EQ(mode->counter, counted);
    EXPECT_EQ(DataManager::coins, coins);
    s.release();
}

TEST_F(Scratch, BelowThePriceNothingIsDrawnAndNothingSounds) {
    open();
    DataManager::coins = modestest::kErasureCost - 1;
    s.h.takeSounds();
    stroke(0.2f, 0.5f, 20);
    EXPECT_EQ(opened(), 0);
    EXPECT_TRUE(s.h.takeSounds().empty());
    EXPECT_FALSE(s.h.find("Canvas/Board/PictureHolder/Spatula", true));
    s.release();
}

TEST_F(Scratch, TheBrushNearTheLowerLeftCornerStaysInsideTheMask) {
    open();
    // A scratch point left of and below the picture's corner stamps the corner block.
    mode->tempPoint = mode->origin - eng::Vec2{1, 1};
    mode->moveToPoint = mode->origin - eng::Vec2{2, 2};
    mode->DrawOnMask();
    EXPECT_EQ(mode->maskTexture->getPixel32(0, 0).a, mode->pencil[0].a);
    const int w = mode->brushWidth(), h = mode->brushHeight();
    EXPECT_GT(mode->maskTexture->getPixel32(w / 2, h / 2).a, 0);
    EXPECT_EQ(mode->maskTexture->getPixel32(w + 1, h + 1).a, 0);
}

TEST_F(Scratch, AResumedLevelShowsTheUncoveredAreaOfTheLastSave) {
    open();
    stroke(0.15f, 0.3f, 40);
    s.release();
    const auto before = mode->maskTexture->getPixels32();
    s.reopen();
    mode = s.mode<ErasureManager>();
    EXPECT_EQ(mode->maskTexture->getPixels32(), before);
    EXPECT_GT(opened(), 0);
}

TEST_F(Scratch, ScratchingAfterAnApplicationPauseIsSavedToo) {
    open();
    stroke(0.15f, 0.3f, 35);
    s.release();
    s.h.command("pause");
    s.h.command("resume");
    stroke(0.15f, 0.8f, 20);
    s.release();
    const auto before = mode->maskTexture->getPixels32();
    s.reopen();
    mode = s.mode<ErasureManager>();
    EXPECT_EQ(mode->maskTexture->getPixels32(), before);
}

TEST_F(Scratch, AWriteCutShortLeavesThePreviousMask) {
    open();
    stroke(0.15f, 0.3f, 35);
    s.release();
    s.h.command("pause");  // the mask is written
    const std::string file = eng::files::join(s.h.dataDir(), "Foodmask.png");
    const auto saved = eng::files::readBytes(file);
    ASSERT_TRUE(saved);
    stroke(0.15f, 0.8f, 10);
    s.release();
    eng::files::testing::failNextWriteAfter(100);
    ErasureManager::SavePNG(LevelManager::GetCurrentState());
    EXPECT_TRUE(s.h.logged("Foodmask.png"));
    EXPECT_EQ(eng::files::readBytes(file), saved);
    ASSERT_TRUE(eng::decodePng(*saved));
}

struct BadMask {
    const char* name;
    std::vector<uint8_t> bytes;
};

class ScratchBadMask : public Scratch, public testing::WithParamInterface<BadMask> {};

TEST_P(ScratchBadMask, StartsAFreshCoverWithAWarning) {
    const std::string file = eng::files::join(s.h.dataDir(), "Foodmask.png");
    ASSERT_TRUE(eng::files::writeBytes(file, GetParam().bytes));
    auto saved = std::make_shared<LevelInfo>("Food", 1);
    saved->maskPath = file;
    open(saved);
    EXPECT_TRUE(s.h.logged("cannot be used"));
    EXPECT_EQ(mode->maskTexture->width(), mode->imageWidth);
    EXPECT_EQ(mode->maskTexture->height(), mode->imageHeight);
    EXPECT_EQ(opened(), 0);
    // The cover works as usual afterwards.
    stroke(0.2f, 0.5f, 5);
    EXPECT_GT(opened(), 0);
    s.release();
}

std::vector<uint8_t> smallPng() {
    eng::Texture t(10, 10);
    t.fill(eng::Color::white());
    return eng::encodePng(t);
}

INSTANTIATE_TEST_SUITE_P(Files, ScratchBadMask,
                         testing::Values(BadMask{"garbage", {'n', 'o', 't', ' ', 'p', 'n', 'g'}},
                                         BadMask{"cut", [] {
                                                     auto b = smallPng();
                                                     b.resize(b.size() / 2);
                                                     return b;
                                                 }()},
                                         BadMask{"wrongSize", smallPng()}),
                         [](const auto& info) { return std::string(info.param.name); });

// The brush is drawn at the size it has on a 960-pixel-wide picture.
TEST(ScratchBrush, ScalesWithThePictureWidth) {
    eng::StaticStateGuard statics;
    auto pen = eng::Texture::create(160, 120, "pen");
    pen->fill(eng::Color::white());
    struct Case {
        int picture;
        int width, height;
    };
    for (Case c : {Case{480, 80, 60}, Case{960, 160, 120}, Case{512, 85, 64}, Case{100, 16, 12}}) {
        ErasureManager m;
        m.penTexture = pen;
        m.imageWidth = m.imageHeight = c.picture;
        m.InitializePenSize();
        EXPECT_EQ(m.brushWidth(), c.width) << c.picture;
        EXPECT_EQ(m.brushHeight(), c.height) << c.picture;
        EXPECT_EQ(m.pencil.size(), static_cast<size_t>(c.width * c.height));
        EXPECT_EQ(m.pencil[m.pencil.size() / 2], (eng::Rgba8{255, 255, 255, 255}));
    }
}

}  // namespace
