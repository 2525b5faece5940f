// End-to-end: the real binary plays the sample's four-picture and choose-an-answer levels; coins and
// the save are checked, also after a restart.
#include <gtest/gtest.h>

#include <map>

#include "tests/e2e/GameProcess.h"

namespace fs = std::filesystem;
using e2e::GameProcess;
using nlohmann::json;

namespace {

// Clearing first matters because a failed ASSERT returns before the test's own cleanup, and the
// choice test asks for the same name once per case.
fs::path freshDir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("lexipic-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Takes the first Image component; the result is empty when there is none or it names no sprite.
std::string spriteOf(const json& node) {
    for (auto& c : node["components"])
        if (c["type"] == "Image") return c.value("sprite", "");
    return {};
}

// The sprites of a four-picture group (Cell0..3/Picture), on screen and apart from each other.
std::vector<std::string> groupPictures(GameProcess& g, const std::string& path) {
    std::vector<std::string> out;
    const json group = g.send("tree " + path)["node"];
    std::vector<std::array<double, 4>> rects;
    for (auto& cell : group["children"]) {
        // A cell's first child holds its picture. Inactive ones are skipped, so a hidden picture
        // makes the result shorter and the caller's comparison with four names fails.
        const json& pic = cell["children"][0];
        if (!pic.value("active", false)) continue;
        out.push_back(spriteOf(pic));
        rects.push_back(pic["rect"].get<std::array<double, 4>>());
    }
    for (size_t i = 0; i < rects.size(); ++i) {
        const auto& a = rects[i];
        EXPECT_GE(a[0], 0);
        EXPECT_LE(a[0] + a[2], 1080);
        EXPECT_GT(a[2], 100) << "a picture big enough to see";
        for (size_t j = 0; j < i; ++j) {
            const auto& b = rects[j];
            // A rectangle is x, y, width, height. Two are apart when one ends at or before the
            // other's start on either axis, so touching edges pass: with b at x 0 and width 500, a
            // at x 500 gives 500 >= 0 + 500.
            const bool apart = a[0] >= b[0] + b[2] || b[0] >= a[0] + a[2] || a[1] >= b[1] + b[3] || b[1] >= a[1] + a[3];
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
    }
    return out;
}

// Answer label → path of its button, once all four are dealt.
std::map<std::string, std::string> answers(GameProcess& g) {
    std::map<std::string, std::string> out;
    const json grid = g.send("tree Canvas/ChoseAnAnswerBox/Grid")["node"];
    for (auto& slot : grid["children"]) {
        const json& button = slot["children"][0];
        // Inactive buttons are left out and equal labels would share one entry, so a size of four
        // proves four different answers are on show.
        if (button.value("active", false)) out[GameProcess::textOf(button)] = button["path"];
    }
    return out;
}

}  // namespace

TEST(QuestionModesEndToEnd, AFourPictureLevelShowsAllFourAndIsSolvedByLetters) {
    const fs::path dir = freshDir("fourpics-e2e");
    {
        // The inner block ends the process before the save is read: the destructor sends "quit"
        // and waits for the exit.
        GameProcess g(dir, "FourPics");
        ASSERT_TRUE(g.ok("waitfor Canvas/Board/LettersPanel/LettersBoard 5"));
        ASSERT_TRUE(g.ok("wait 1.5"));
        EXPECT_EQ(groupPictures(g, "Canvas/Board/PictureHolder/TaskImage/FourPictures"),
                  (std::vector<std::string>{"FourPics/1", "FourPics/1_2", "FourPics/1_3", "FourPics/1_4"}));
        std::multimap<std::string, std::string> letters = g.letters();
        for (const char* c : {"F", "R", "U", "I", "T"}) {
            auto it = letters.find(c);
            ASSERT_NE(it, letters.end()) << c;
            EXPECT_TRUE(g.ok("tap " + it->second)) << c;
            // A used button is taken out, so a letter that occurs twice in a word would be tapped
            // on two different buttons.
            letters.erase(it);
        }
        ASSERT_TRUE(g.ok("waitfor Canvas/WinPopup 2"));
        ASSERT_TRUE(g.ok("step 2"));
        // The win popup must repeat the board's four pictures in the same order.
        EXPECT_EQ(groupPictures(g, "Canvas/WinPopup/Card/Picture/FourPicsWinpopup"),
                  (std::vector<std::string>{"FourPics/1", "FourPics/1_2", "FourPics/1_3", "FourPics/1_4"}));
    }
    DataToSave save = e2e::readSave(dir / "saves.json");
    // The 200 starting coins plus 10 for the solved level.
    EXPECT_EQ(save.coinsCount, 210);
    ASSERT_EQ(save.levelsInfo.size(), 1u);
    EXPECT_EQ(save.levelsInfo[0]->currentLevel, 2);
    fs::remove_all(dir);
}

// The sample takes a stake of 20 and deducts the reward on a wrong pick (deductCoinsWhenWrong).
TEST(QuestionModesEndToEnd, AChoiceLevelIsWonOrLostByOnePickAndBothAreKept) {
    // Coins after one pick from a fresh save of 200: the right answer gives 200 - 20 + 40 = 220,
    // the wrong one 200 - 20 - 40 = 140 and leaves a failed entry for level 1 with its loss of 40.
    struct Case {
        const char* pick;
        int coins;
        std::vector<FailedLevel> failed;
    } cases[] = {
        {"DOOR", 200 - 20 + 40, {}},
        {"SHOWER", 200 - 20 - 40, {{1, -40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick);
        const fs::path dir = freshDir("choice-e2e");
        {
            GameProcess g(dir, "Home");
            ASSERT_TRUE(g.ok("waitfor Canvas/ChoseAnAnswerBox 5"));
            ASSERT_TRUE(g.ok("wait 2"));
            // Read before any pick: 200 - 20 = 180, so the stake is paid when the level opens, not
            // when it is answered.
            EXPECT_EQ(g.textAt("Canvas/TopBar/Coins/CoinText"), "180") << "the stake is taken";
            const auto shown = answers(g);
            ASSERT_EQ(shown.size(), 4u);
            // Must hold before the lookup below, since at() throws on a missing label.
            ASSERT_TRUE(shown.count(c.pick));
            const json tap = g.send("tap " + shown.at(c.pick));
            EXPECT_TRUE(tap.value("ok", false)) << tap.dump();
            ASSERT_TRUE(g.ok("waitfor Canvas/WinPopup 3"));
            ASSERT_TRUE(g.ok("step 2"));
            // The popup shows the reward alone, without the stake: an empty failed list marks the
            // winning case.
            EXPECT_EQ(g.textAt("Canvas/WinPopup/Reward"), c.failed.empty() ? "+40" : "-40");
        }
        DataToSave save = e2e::readSave(dir / "saves.json");
        EXPECT_EQ(save.coinsCount, c.coins);
        ASSERT_EQ(save.levelsInfo.size(), 1u);
        EXPECT_EQ(save.levelsInfo[0]->directoryName, "Home");
        // The level moves on after a wrong pick too; a loss cannot be replayed by restarting.
        EXPECT_EQ(save.levelsInfo[0]->currentLevel, 2);
        EXPECT_EQ(save.levelsInfo[0]->failedLevels, c.failed);
        {
            // A second process on the same folder has to continue from the save at level 2.
            GameProcess g(dir, "Home");
            ASSERT_TRUE(g.ok("waitfor Canvas/ChoseAnAnswerBox 5"));
            ASSERT_TRUE(g.ok("wait 2"));
            EXPECT_EQ(g.textAt("Canvas/TopBar/Level/Text"), "At Home 2/20");
            // Opening level 2 takes another stake, so the display drops from 220 to 200 after the
            // win and from 140 to 120 after the loss.
            EXPECT_EQ(g.textAt("Canvas/TopBar/Coins/CoinText"), std::to_string(c.coins - 20));
            EXPECT_EQ(answers(g).count("WINDOW"), 1u) << "the second level's answer is among the four";
        }
        // The second run quit without a pick. Its stake stays on record, and leaving the level
        // must not add a failed entry.
        save = e2e::readSave(dir / "saves.json");
        EXPECT_EQ(save.levelsInfo[0]->levelBet, 20) << "the stake of the level left is kept";
        EXPECT_EQ(save.levelsInfo[0]->failedLevels, c.failed);
        fs::remove_all(dir);
    }
}
