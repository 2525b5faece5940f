#include "game/modes/TextureScaler.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"

using eng::Rgba8;
using eng::Texture;
using Rows = TextureScaler::ThreadData;

namespace {

struct SliceCase {
    int processors;
    int height;
    std::vector<Rows> slices;
};

class TextureScalerSlices : public testing::TestWithParam<SliceCase> {};

TEST_P(TextureScalerSlices, FollowTheSliceRule) {
    const SliceCase& c = GetParam();
    EXPECT_EQ(TextureScaler::Slices(c.processors, c.height), c.slices);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextureScalerSlices,
    testing::Values(
        // Workers take height / cores rows each; the caller's last slice takes what is left.
        SliceCase{4, 10, {{0, 2}, {2, 4}, {4, 6}, {6, 10}}},
        // Fewer rows than cores: one slice per row.
        SliceCase{8, 3, {{0, 1}, {1, 2}, {2, 3}}},
        // One core (or a count the platform could not tell): all rows on the calling thread.
        SliceCase{1, 10, {{0, 10}}}, SliceCase{0, 7, {{0, 7}}},
        SliceCase{3, 1, {{0, 1}}}));

// A picture whose every pixel differs, so a wrong row or column shows.
std::shared_ptr<Texture> gradient(int w, int h) {
    auto t = Texture::create(w, h, "gradient");
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->setPixel32(x, y, {static_cast<uint8_t>(x * 255 / std::max(1, w - 1)), static_cast<uint8_t>(y * 255 / std::max(1, h - 1)),
                                 static_cast<uint8_t>((x * 7 + y * 13) % 256), 255});
    t->apply();
    return t;
}

class TextureScalerTest : public testing::Test {
protected:
    eng::StaticStateGuard statics;
};

TEST_F(TextureScalerTest, EveryCoreCountGivesTheSamePixelsAndTheCallerRunsTheLastSlice) {
    for (bool bilinear : {false, true}) {
        std::vector<Rgba8> reference;
        for (int cores : {1, 3, 16}) {
            TextureScaler::processorCountOverride = cores;
            auto t = gradient(37, 23);
            TextureScaler::ThreadedScale(*t, 61, 11, bilinear);
            ASSERT_EQ(t->width(), 61);
            ASSERT_EQ(t->height(), 11);
            if (reference.empty()) reference = t->getPixels32();
            EXPECT_EQ(t->getPixels32(), reference) << "cores " << cores << (bilinear ? " bilinear" : " point");

            const auto run = TextureScaler::LastRun();
            ASSERT_EQ(static_cast<int>(run.size()), std::min(cores, 11));
            EXPECT_EQ(run.back().thread, std::this_thread::get_id());
            for (size_t i = 0; i + 1 < run.size(); ++i) EXPECT_NE(run[i].thread, std::this_thread::get_id()) << i;
        }
    }
}

TEST_F(TextureScalerTest, BilinearBlendsNeighboursAndRepeatsASingleRow) {
    // 2 x 1: ratioX = 1 / (4 / 1) = 0.25, so the four results sit at 0, 1/4, 1/2 and 3/4 of the way;
    // the one row has no row above it and is used for both.
    Texture t(2, 1);
    t.setPixel32(0, 0, {0, 0, 0, 255});
    t.setPixel32(1, 0, {255, 255, 255, 255});
    const uint64_t before = t.version();
    TextureScaler::Bilinear(t, 4, 2);
    EXPECT_GT(t.version(), before);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(t.getPixel32(0, y).r, 0);
        EXPECT_EQ(t.getPixel32(1, y).r, 64);
        EXPECT_EQ(t.getPixel32(2, y).r, 128);
        EXPECT_EQ(t.getPixel32(3, y).r, 191);
    }
}

TEST_F(TextureScalerTest, PointTakesThePixelUnderEachResult) {
    auto t = gradient(4, 4);
    const auto src = t->getPixels32();
    TextureScaler::Point(*t, 2, 8);
    // x: ratio 2 takes columns 0 and 2; y: ratio 0.5 repeats each row twice.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(t->getPixel32(x, y), src[static_cast<size_t>((y / 2) * 4 + x * 2)]) << x << "," << y;
}

TEST_F(TextureScalerTest, ASizeOfNothingLeavesTheTextureAsItWas) {
    eng::log::setCapture(true);
    auto t = gradient(5, 5);
    const auto src = t->getPixels32();
    TextureScaler::Bilinear(*t, 0, 4);
    TextureScaler::Point(*t, 3, -1);
    EXPECT_EQ(t->width(), 5);
    EXPECT_EQ(t->getPixels32(), src);
    EXPECT_TRUE(eng::log::captured("cannot scale"));
    eng::log::takeCaptured();
    eng::log::setCapture(false);
}

}  // namespace
