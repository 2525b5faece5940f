// End-to-end: two games on two data folders share one cloud-save folder (as a sync tool would carry
// it between machines). The one ahead leaves its progress there; the other is offered it at its next
// start and takes it.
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

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game on `data` with the cloud folder `cloud`; the answers to `commands`, one per line.
std::vector<json> run(const fs::path& dir, const fs::path& data, const fs::path& cloud, const std::vector<std::string>& commands) {
    std::string input;
    for (const auto& c : commands) input += c + "\n";
    std::ofstream(dir / "in.txt") << input << "quit\n";
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 " + std::string(LEXIPIC_BINARY) +
                            " --headless --automation --seed 7 --data-dir " + data.string() + " --cloud-dir " +
                            cloud.string() + " < " + (dir / "in.txt").string() + " > " + (dir / "out.txt").string() +
                            " 2> " + (dir / "err.txt").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << readAll(dir / "err.txt");
    std::vector<json> answers;
    std::ifstream out(dir / "out.txt");
    for (std::string l; std::getline(out, l);) answers.push_back(json::parse(l, nullptr, false));
    return answers;
}

json savedRecord(const fs::path& data) {
    auto text = SaveManager::fromHex(readAll(data / "saves.json"));
    return text ? json::parse(*text, nullptr, false) : json();
}

}  // namespace

TEST(CloudFolderEndToEnd, ProgressAheadOnOneMachineIsOfferedOnTheOtherAndTaken) {
    const fs::path dir = fs::temp_directory_path() / ("lexipic-cloud-e2e-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path cloud = dir / "Sync", a = dir / "a", b = dir / "b";
    for (const fs::path& p : {cloud, a, b}) fs::create_directories(p);
    for (const fs::path& p : {a, b}) std::ofstream(p / "prefs.json") << R"({"confirmed": 1, "language": "english", "lang_chosen": 1})";
    const json ahead = {{"coinsCount", 320}, {"ads", true},
                        {"levelsInfo", {{{"directoryName", "Animals"}, {"currentLevel", 5}}}}};
    std::ofstream(a / "saves.json") << SaveManager::toHex(ahead.dump());

    // The first game finds the folder empty: its record becomes the copy.
    run(dir, a, cloud, {"waitfor Canvas/Buttons/Play 10", "wait 1", "find SavePopup"});
    const json copy = json::parse(readAll(cloud / "cloud-save.json"), nullptr, false);
    ASSERT_FALSE(copy.is_discarded()) << "the copy is plain JSON";
    EXPECT_EQ(copy["coinsCount"], 320);
    EXPECT_EQ(copy["levelsInfo"][0]["currentLevel"], 5);

    // The second, a new player there, is offered it and takes it.
    const auto answers = run(dir, b, cloud,
                             {"waitfor Canvas/SavePopup/Panel/Yes 10", "wait 0.5", "tree Canvas/SavePopup/Panel/List/Info",
                              "tap Canvas/SavePopup/Panel/Yes", "wait 1", "waitfor Canvas/Buttons/Play 10", "wait 1",
                              "find SavePopup", "tree Canvas/TopBar"});
    ASSERT_GE(answers.size(), 8u);
    EXPECT_TRUE(answers[0].value("ok", false)) << answers[0].dump();
    EXPECT_NE(answers[2].dump().find("Animals 5"), std::string::npos) << answers[2].dump();
    EXPECT_TRUE(answers[3].value("ok", false)) << answers[3].dump();
    EXPECT_TRUE(answers[7]["paths"].empty()) << "the offer is gone after the reload: " << answers[7].dump();
    const json taken = savedRecord(b);
    EXPECT_EQ(taken["coinsCount"], 320);
    ASSERT_EQ(taken["levelsInfo"].size(), 1u);
    EXPECT_EQ(taken["levelsInfo"][0]["currentLevel"], 5);

    // Back on the first machine nothing is offered: both are level now.
    const auto again = run(dir, a, cloud, {"waitfor Canvas/Buttons/Play 10", "wait 1", "find SavePopup"});
    ASSERT_GE(again.size(), 3u);
    EXPECT_TRUE(again[2]["paths"].empty()) << again[2].dump();
    if (!HasFailure()) fs::remove_all(dir);
}
