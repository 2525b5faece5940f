// End-to-end: the real binary on the sample's pixelate, scratch and planks categories. Buy a stage,
// scratch with a drag, knock a plank; quit; start again and find the same picture on screen, the
// coins spent and the progress in the save file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/render/Png.h"
#include "game/save/SaveManager.h"
#include "tests/e2e/GameProcess.h"

namespace fs = std::filesystem;
using e2e::GameProcess;
using nlohmann::json;

namespace {

constexpr const char* kPicture = "Canvas/Board/PictureHolder/TaskImage";

DataToSave readSave(const fs::path& file) {
    std::ifstream in(file);
    std::string hex((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto text = SaveManager::fromHex(hex);
    return text ? SaveManager::StringToStruct(*text) : DataToSave{};
}

// The task picture as the screen shows it now: its rectangle cut out of a screenshot. Two showings
// are the same picture when at most 1% of the pixels differ by more than a little: the renderer may
// draw a scaled sprite directly on one frame and from its cached copy on another (a pixel row off).
// A stage, a plank (4% of the picture) or a scratched stroke differs by much more.
struct Shown {
    std::vector<eng::Rgba8> pixels;
    bool operator==(const Shown& o) const {
        if (pixels.size() != o.pixels.size()) return false;
        size_t differ = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            const eng::Rgba8 a = pixels[i], b = o.pixels[i];
            differ += std::abs(a.r - b.r) > 24 || std::abs(a.g - b.g) > 24 || std::abs(a.b - b.b) > 24;
        }
        return differ * 100 <= pixels.size();
    }
};

Shown picture(GameProcess& g, const fs::path& file) {
    const json node = g.send(std::string("tree ") + kPicture)["node"];
    EXPECT_TRUE(g.ok("screenshot " + file.string()));
    auto shot = eng::loadPngFile(file.string());
    Shown s;
    if (!shot || !node.contains("rect")) {
        ADD_FAILURE() << "no screenshot or no picture";
        return s;
    }
    const int x = node["rect"][0], y = node["rect"][1], w = node["rect"][2], h = node["rect"][3];
    for (int row = y + 2; row < y + h - 2; ++row)
        for (int col = x + 2; col < x + w - 2; ++col) s.pixels.push_back(shot->getPixel32(col, shot->height() - 1 - row));
    return s;
}

class PictureModesEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("lexipic-modes-e2e-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The first-time pointers have been seen: they would cover the pictures these tests compare.
        std::ofstream(dir / "prefs.json") << R"({"education_pixelate_button": 1, "education_pixelate_image": 1,
            "education_aim_button": 1, "education_aim_image": 1, "education_erasure": 1, "education_hints": 1})";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Plays `category`: `act` runs on the board; after a restart the picture shows as it did.
    void playAndRestart(const std::string& category, const std::function<void(GameProcess&)>& act) {
        Shown untouched, played;
        {
            GameProcess g(dir, category);
            ASSERT_TRUE(g.ok("waitfor Canvas/Board/LettersPanel/LettersBoard 5"));
            ASSERT_TRUE(g.ok("wait 1.5"));  // the picture slides in and the letters appear
            untouched = picture(g, dir / "before.png");
            act(g);
            played = picture(g, dir / "played.png");
        }
        EXPECT_FALSE(played == untouched) << "the action changed nothing on screen";
        GameProcess g(dir, category);
        ASSERT_TRUE(g.ok("waitfor Canvas/Board/LettersPanel/LettersBoard 5"));
        ASSERT_TRUE(g.ok("wait 1.5"));
        EXPECT_TRUE(picture(g, dir / "again.png") == played) << "the restarted level shows another picture";
    }
    std::shared_ptr<LevelInfo> record(const std::string& category) {
        for (auto& r : readSave(dir / "saves.json").levelsInfo)
            if (r->directoryName == category) return r;
        return nullptr;
    }

    fs::path dir;
};

TEST_F(PictureModesEndToEnd, PixelateAStageBoughtIsShownAfterARestart) {
    playAndRestart("Fruit", [](GameProcess& g) {
        ASSERT_TRUE(g.ok("tap Canvas/Board/ModeButton"));
        ASSERT_TRUE(g.ok("wait 1.5"));
    });
    auto r = record("Fruit");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->openedPictures, 1);
    EXPECT_EQ(readSave(dir / "saves.json").coinsCount, 200 - 20);
}

TEST_F(PictureModesEndToEnd, ScratchTheUncoveredAreaIsShownAfterARestart) {
    playAndRestart("Food", [](GameProcess& g) {
        // Left to right across the middle of the picture: the scratch point runs a unit above the finger.
        ASSERT_TRUE(g.ok(std::string("drag ") + kPicture + " 320 60 50"));
        ASSERT_TRUE(g.ok("wait 1.5"));  // the husks have flown
    });
    auto r = record("Food");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->maskPath, (dir / "Foodmask.png").string());
    EXPECT_TRUE(fs::exists(dir / "Foodmask.png"));
    EXPECT_LT(readSave(dir / "saves.json").coinsCount, 200);
}

TEST_F(PictureModesEndToEnd, PlanksAPlankShotAwayStaysOpenAfterARestart) {
    playAndRestart("Vehicles", [](GameProcess& g) {
        ASSERT_TRUE(g.ok("tap Canvas/Board/ModeButton"));  // aim
        ASSERT_TRUE(g.ok("wait 0.7"));
        const json shot = g.send("tap Canvas/Board/ModeButton");  // shoot
        ASSERT_TRUE(shot.value("ok", false)) << shot.dump();
        ASSERT_TRUE(g.ok("wait 2.5"));  // the puff is gone
    });
    auto r = record("Vehicles");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->openedPlanks.size(), 1u);
    EXPECT_EQ(readSave(dir / "saves.json").coinsCount, 200 - 15);
}

}  // namespace
