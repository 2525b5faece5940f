// End-to-end: the real binary through the automation driver. A player who has run dry of coins is
// refused a hint, watches a video from the hints popup (the local stand-in's simulated video), and
// buys the hint with the reward; with `--ads no-fill` the reward button loads and comes back.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/save/SaveManager.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct GameRun {
    std::vector<json> answers;
    int exitCode = -1;

    const json& at(size_t i) const { return answers.at(i); }
    // The text of the Text component of a `tree` answer's node.
    std::string text(size_t i) const {
        for (auto& c : at(i)["node"]["components"])
            if (c["type"] == "Text") return c.value("text", "");
        return "<no text>";
    }
    bool active(size_t i) const { return at(i)["node"].value("active", false); }
};

// Runs the game on the category Animals in a fresh data folder holding a save with `coins`.
GameRun play(const std::string& name, int coins, const std::vector<std::string>& commands, const std::string& extra = "") {
    const fs::path dir = fs::temp_directory_path() / ("lexipic-rewards-e2e-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const json save = {{"coinsCount", coins}, {"ads", true}, {"levelsInfo", json::array()}};
    std::ofstream(dir / "data/saves.json") << SaveManager::toHex(save.dump());
    std::ofstream(dir / "data/prefs.json") << R"({"confirmed": 1})";
    std::string input;
    for (auto& c : commands) input += c + "\n";
    std::ofstream(dir / "in.txt") << input << "quit\n";
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 " + std::string(LEXIPIC_BINARY) +
                            " --headless --automation --seed 7 --category Animals --data-dir " + (dir / "data").string() +
                            " " + extra + " < " + (dir / "in.txt").string() + " > " + (dir / "out.txt").string() +
                            " 2> " + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    GameRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream out(dir / "out.txt");
    for (std::string l; std::getline(out, l);) r.answers.push_back(json::parse(l, nullptr, false));
    std::ifstream saved(dir / "data/saves.json");
    std::stringstream hex;
    hex << saved.rdbuf();
    if (auto text = SaveManager::fromHex(hex.str())) r.answers.push_back(json::parse(*text, nullptr, false));
    fs::remove_all(dir);
    return r;
}

constexpr const char* kCoins = "tree Canvas/TopBar/Coins/CoinText";

}  // namespace

TEST(RewardsEndToEnd, RunDryWatchAVideoFromTheHintsPopupAndBuyTheHint) {
    const std::vector<std::string> commands = {
        "waitfor Canvas/Board/LettersPanel/LettersBoard 5", "wait 1.5",
        kCoins,                                                  // 2
        "tap Canvas/Board/HintsButton", "step 2",
        "tree Canvas/HintsPopup/Panel/Reveal/Image/cost",        // 5: the price
        "tap Canvas/HintsPopup/Panel/Reveal", "step 2",          // refused: too few coins
        kCoins,                                                  // 8
        "tree Canvas/HintsPopup",                                // 9: still open
        "tap Canvas/HintsPopup/Panel/GetCoins", "wait 0.6",
        "tap Canvas/HintsPopup/ADcanvas/Reward",                 // 12
        "waitfor AdOverlay/Screen 1",                            // 13: the simulated video covers the game
        "wait 6",
        kCoins,                                                  // 15
        "tree Canvas/HintsPopup/ADcanvas/Reward/Amount",         // 16: the countdown
        "tap Canvas/HintsPopup/ADcanvas/Back", "wait 0.6",
        "tap Canvas/HintsPopup/Panel/Reveal", "step 32",         // 19: bought (and counted down)
        kCoins,                                                  // 21
        "tree Canvas/HintsPopup",                                // 22: closed
        "prefs",                                                 // 23
    };
    const GameRun r = play("dry", 20, commands);
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.answers.size(), commands.size() + 2) << "every command answered, quit, and the save read";
    for (size_t i = 0; i < commands.size(); ++i) EXPECT_TRUE(r.at(i).value("ok", false)) << commands[i] << " -> " << r.at(i).dump();

    // A letter costs more than the 20 coins the player has left, and at most what the video pays.
    const int price = std::stoi(r.text(5));
    ASSERT_GT(price, 20);
    ASSERT_LE(price, 120);
    EXPECT_EQ(r.text(2), "20");
    EXPECT_EQ(r.text(8), "20") << "a hint the player cannot afford is refused";
    EXPECT_TRUE(r.active(9));
    EXPECT_EQ(r.text(15), "120") << "the video paid the sample's reward";
    EXPECT_NE(r.text(16).find(':'), std::string::npos) << "the button waits: " << r.text(16);
    EXPECT_EQ(r.text(21), std::to_string(120 - price));
    EXPECT_FALSE(r.active(22)) << "the purchase closed the popup";
    EXPECT_TRUE(r.at(23)["prefs"].contains("endTime"));
    EXPECT_EQ(r.answers.back().value("coinsCount", -1), 120 - price) << "the save holds the balance";
}

TEST(RewardsEndToEnd, WithoutFillTheRewardButtonLoadsAndComesBack) {
    const std::vector<std::string> commands = {
        "waitfor Canvas/Board/LettersPanel/LettersBoard 5", "wait 1.5",
        "tap Canvas/Board/HintsButton", "step 2",
        "tap Canvas/HintsPopup/Panel/GetCoins", "wait 0.6",
        "tap Canvas/HintsPopup/ADcanvas/Reward", "step 2",
        "tree Canvas/HintsPopup/ADcanvas/Reward/Amount",        // 8
        "tree Canvas/HintsPopup/ADcanvas/Reward/noConnection",  // 9
        "wait 4.5",
        "tree Canvas/HintsPopup/ADcanvas/Reward/Amount",        // 11
        "tree Canvas/HintsPopup/ADcanvas/Reward/noConnection",  // 12
        kCoins,                                                 // 13
    };
    const GameRun r = play("nofill", 10, commands, "--ads no-fill");
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_GE(r.answers.size(), commands.size());
    for (size_t i = 0; i < commands.size(); ++i) EXPECT_TRUE(r.at(i).value("ok", false)) << commands[i] << " -> " << r.at(i).dump();
    EXPECT_EQ(r.text(8), "...");
    EXPECT_TRUE(r.active(9));
    EXPECT_EQ(r.text(11), "+100");
    EXPECT_FALSE(r.active(12));
    EXPECT_EQ(r.text(13), "10");
}
