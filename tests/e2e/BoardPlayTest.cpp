// End-to-end: start the real binary on a category, solve its first level by tapping letters, and
// find the coins, the next level and the advanced save file, also after a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/GameProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;
using e2e::GameProcess;
using e2e::readSave;

TEST(BoardEndToEnd, SolveTheFirstLevelByTappingAndFindItSaved) {
    fs::path dir = fs::temp_directory_path() / ("lexipic-board-e2e-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        GameProcess g(dir, "Animals");
        ASSERT_TRUE(g.ok("waitfor Canvas/Board/LettersPanel/LettersBoard 5"));
        ASSERT_TRUE(g.ok("wait 1.5"));  // the letters appear one after another
        EXPECT_EQ(g.textAt("Canvas/TopBar/Level/Text"), "Animals 1/25");
        EXPECT_EQ(g.textAt("Canvas/TopBar/Coins/CoinText"), "200");

        auto letters = g.letters();
        for (const char* c : {"D", "O", "G"}) {  // the first animal of the sample content
            auto it = letters.find(c);
            ASSERT_NE(it, letters.end()) << c;
            json tap = g.send("tap " + it->second);
            EXPECT_TRUE(tap.value("ok", false)) << tap.dump();
            letters.erase(it);
        }
        ASSERT_TRUE(g.ok("step 2"));
        const json sounds = g.send("sounds");
        int blups = 0;
        for (auto& s : sounds["sounds"]) blups += s["name"] == "blup";
        EXPECT_EQ(blups, 3);
    }
    DataToSave save = readSave(dir / "saves.json");
    EXPECT_EQ(save.coinsCount, 210);
    ASSERT_EQ(save.levelsInfo.size(), 1u);
    EXPECT_EQ(save.levelsInfo[0]->directoryName, "Animals");
    EXPECT_EQ(save.levelsInfo[0]->currentLevel, 2);

    {
        GameProcess g(dir, "Animals");
        ASSERT_TRUE(g.ok("waitfor Canvas/Board/LettersPanel/LettersBoard 5"));
        ASSERT_TRUE(g.ok("wait 1.5"));
        EXPECT_EQ(g.textAt("Canvas/TopBar/Level/Text"), "Animals 2/25");
        EXPECT_EQ(g.textAt("Canvas/TopBar/Coins/CoinText"), "210");
    }
    fs::remove_all(dir);
}
