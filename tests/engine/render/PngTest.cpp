#include "engine/render/Png.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace fs = std::filesystem;

namespace {

void expectSamePixels(const eng::Texture& a, const eng::Texture& b) {
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.byteSize()));
}

class PngFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("lexipic-png-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

}  // namespace

TEST(Png, RoundTripKeepsEveryPixel) {
    struct Case {
        const char* what;
        std::shared_ptr<eng::Texture> picture;
        int level;
    };
    const Case cases[] = {
        {"alpha, level 2", rendertest::detailed(97, 61, true), 2},
        {"opaque, written as RGB", rendertest::detailed(64, 33, false), 2},
        {"level 0", rendertest::detailed(16, 16, true), 0},
        {"level 9", rendertest::detailed(16, 16, false), 9},
        {"one pixel", rendertest::solid(1, 1, {10, 20, 30, 40}), 1},
        {"transparent black", rendertest::solid(5, 3, {0, 0, 0, 0}), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        std::vector<uint8_t> bytes = eng::encodePng(*c.picture, c.level, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        auto back = eng::decodePng(bytes, &error);
        ASSERT_TRUE(back) << error;
        expectSamePixels(*c.picture, *back);
    }
}

TEST(Png, FilesAreTopRowFirstLikeEveryOtherProgram) {
    // Red at the texture's top-left (y-up: x 0, y h-1), blue at the bottom-left.
    auto t = eng::Texture::create(2, 2);
    t->setPixel32(0, 1, {255, 0, 0, 255});
    t->setPixel32(0, 0, {0, 0, 255, 255});
    std::vector<uint8_t> bytes = eng::encodePng(*t);
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    ASSERT_TRUE(s) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    const uint8_t* first = static_cast<const uint8_t*>(rgba->pixels);  // the file's first (top) row
    EXPECT_EQ(first[0], 255);
    EXPECT_EQ(first[2], 0);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
}

TEST(Png, BadBytesGiveAnErrorNotACrash) {
    std::vector<uint8_t> good = eng::encodePng(*rendertest::detailed(40, 30, true));
    ASSERT_GT(good.size(), 100u);
    auto bigHeader = good;
    // IHDR width and height of 100000 x 100000.
    for (int i : {16, 20}) {
        bigHeader[i] = 0;
        bigHeader[i + 1] = 0x01;
        bigHeader[i + 2] = 0x86;
        bigHeader[i + 3] = 0xA0;
    }
    auto flipped = good;
    for (size_t i = 40; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"garbage", std::vector<uint8_t>(300, 0x42)},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"truncated after header", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"truncated half-way", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"corrupted data", flipped},
        {"huge dimensions", bigHeader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto t = eng::decodePng(c.bytes.data(), c.bytes.size(), &error);
        EXPECT_FALSE(t);
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(eng::decodePng(nullptr, 10));
}

TEST(Png, EncodingAnEmptyTextureIsRefused) {
    std::string error;
    EXPECT_TRUE(eng::encodePng(eng::Texture(0, 5), 2, &error).empty());
    EXPECT_FALSE(error.empty());
}

TEST_F(PngFiles, SaveThenLoadFromDisk) {
    auto picture = rendertest::detailed(33, 21, true);
    std::string error;
    ASSERT_TRUE(eng::savePngFile(path("mask.png"), *picture, 2, &error)) << error;
    auto back = eng::loadPngFile(path("mask.png"), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->name(), "mask.png");
    expectSamePixels(*picture, *back);
}

TEST_F(PngFiles, MissingOrDamagedFilesAreReported) {
    std::string error;
    EXPECT_FALSE(eng::loadPngFile(path("none.png"), &error));
    EXPECT_NE(error.find("none.png"), std::string::npos);
    ASSERT_TRUE(eng::files::writeAtomic(path("bad.png"), std::string_view("not a picture")));
    error.clear();
    EXPECT_FALSE(eng::loadPngFile(path("bad.png"), &error));
    EXPECT_NE(error.find("bad.png"), std::string::npos);
}

TEST_F(PngFiles, AFailedSaveLeavesTheOldFileWhole) {
    auto picture = rendertest::detailed(8, 8, false);
    ASSERT_TRUE(eng::savePngFile(path("keep.png"), *picture));
    eng::log::setQuiet(true);
    std::string error;
    EXPECT_FALSE(eng::savePngFile(path("keep.png"), eng::Texture(0, 0), 2, &error));
    EXPECT_FALSE(eng::savePngFile(path("no-folder/x.png"), *picture, 2, &error));
    eng::log::setQuiet(false);
    auto back = eng::loadPngFile(path("keep.png"));
    ASSERT_TRUE(back);
    expectSamePixels(*picture, *back);
}
