// The packed pictures' cache keeps within its budget: pictures nobody holds are let go, least
// recently asked for first, and come back from their files the same; one still held elsewhere is
// handed out again rather than decoded into a second copy.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"

namespace fs = std::filesystem;

namespace {

struct PictureCache : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("lexipic-pictures-" + std::to_string(::getpid()));
    std::string previous = eng::resources::assetsDir();
    static constexpr int kPictures = 20;  // 1 MB each decoded: more than the budget holds

    void SetUp() override {
        fs::create_directories(dir / "Resources" / "pics");
        for (int i = 0; i < kPictures; ++i) ASSERT_TRUE(eng::savePngFile((dir / "Resources" / "pics" / (std::to_string(i) + ".png")).string(), *picture(i), 1));
        eng::resources::setAssetsDir(dir.string());
    }
    void TearDown() override {
        eng::resources::setAssetsDir(previous);
        fs::remove_all(dir);
    }
    static std::shared_ptr<eng::Texture> picture(int i, int side = 512) {
        auto t = eng::Texture::create(side, side);
        uint8_t* p = t->mutableData();
        for (size_t k = 0; k < t->byteSize(); ++k) p[k] = uint8_t(k * (i + 3) >> 5);
        t->apply();
        return t;
    }
    static std::string path(int i) { return "pics/" + std::to_string(i); }
};

}  // namespace

TEST_F(PictureCache, StaysWithinItsBudgetAndEvictedPicturesComeBackTheSame) {
    const uint64_t decoded = eng::resources::picturesDecoded();
    std::shared_ptr<eng::Texture> held = eng::resources::texture(path(1));
    for (int i = 0; i < kPictures; ++i) {
        ASSERT_TRUE(eng::resources::texture(path(i)));
        EXPECT_LE(eng::resources::pictureBytes(), eng::resources::kPictureBudgetBytes);
    }
    EXPECT_EQ(eng::resources::picturesDecoded() - decoded, uint64_t(kPictures));

    // The first one was let go: asked for again, it is decoded again, with the same pixels.
    auto again = eng::resources::texture(path(0));
    EXPECT_EQ(eng::resources::picturesDecoded() - decoded, uint64_t(kPictures) + 1);
    const auto want = picture(0);
    ASSERT_EQ(again->byteSize(), want->byteSize());
    EXPECT_EQ(std::memcmp(again->data(), want->data(), want->byteSize()), 0);

    // The one held all along was let go by the cache too, but it is the same texture, not a copy.
    EXPECT_EQ(eng::resources::texture(path(1)), held);
    EXPECT_EQ(eng::resources::picturesDecoded() - decoded, uint64_t(kPictures) + 1);
    // The recent ones are still held by the cache.
    eng::resources::texture(path(kPictures - 1));
    EXPECT_EQ(eng::resources::picturesDecoded() - decoded, uint64_t(kPictures) + 1);
    // A sprite of a held picture is the same sprite while someone holds it.
    auto sprite = eng::resources::sprite(path(kPictures - 2));
    EXPECT_EQ(eng::resources::sprite(path(kPictures - 2)), sprite);
}

TEST_F(PictureCache, SmallPicturesAreDecodedOnceAndScenesDecodeTheirsAheadOnWorkers) {
    // Sprites of a UI (small) among content pictures that fill the budget again and again.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(eng::savePngFile((dir / "Resources" / "pics" / ("ui" + std::to_string(i) + ".png")).string(),
                                     *picture(i, 96), 1));
    auto ui = [](int i) { return "pics/ui" + std::to_string(i); };
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) names.push_back(ui(i));
    names.push_back("not a picture");
    names.push_back(ui(3));  // named twice

    const uint64_t before = eng::resources::picturesDecoded();
    eng::resources::prefetchPictures(names);
    EXPECT_EQ(eng::resources::picturesDecoded() - before, 12u) << "each once, on worker threads";
    for (int i = 0; i < 12; ++i) {
        auto t = eng::resources::texture(ui(i));
        ASSERT_TRUE(t);
        const auto want = picture(i, 96);
        EXPECT_EQ(std::memcmp(t->data(), want->data(), want->byteSize()), 0) << ui(i);
    }
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kPictures; ++i) eng::resources::texture(path(i));
    const uint64_t afterContent = eng::resources::picturesDecoded();
    for (int i = 0; i < 12; ++i) eng::resources::texture(ui(i));
    EXPECT_EQ(eng::resources::picturesDecoded(), afterContent) << "small pictures stay, held or not";
    EXPECT_LE(eng::resources::pictureBytes(), eng::resources::kPictureBudgetBytes);
}
