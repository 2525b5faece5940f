// End-to-end: from a fresh data folder, the real binary through the automation driver plays the
// first level of a category from the start menu, through the win popup and the in-game menu, and
// back to the category list, which shows the progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Unicode.h"

namespace {

namespace fs = std::filesystem;

// Runs the driver on `commands` in a fresh data folder; returns one parsed answer per command.
std::vector<nlohmann::json> drive(const std::vector<std::string>& commands) {
    fs::path dir = fs::temp_directory_path() / ("lexipic-e2e-menus-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path in = dir / "in.txt", out = dir / "out.txt";
    {
        std::ofstream f(in);
        for (auto& c : commands) f << c << "\n";
        f << "quit\n";
    }
    std::string cmd = std::string(LEXIPIC_BINARY) + " --headless --automation --data-dir " + (dir / "data").string() +
                      " < " + in.string() + " > " + out.string() + " 2>" + (dir / "err.txt").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::vector<nlohmann::json> answers;
    std::ifstream o(out);
    for (std::string l; std::getline(o, l);) answers.push_back(nlohmann::json::parse(l, nullptr, false));
    fs::remove_all(dir);
    return answers;
}

// Where the sample's content puts a category: the list holds one card per category in order
// numbers, then one card per group; a group shows its member categories' cards.
struct Sample {
    int card = -1;   // the category's card among the list's children
    int group = -1;  // the card of the first group listing it
    int levels = 0;
    std::string answer;
};
Sample sample(const std::string& category) {
    std::ifstream f(std::string(LEXIPIC_SOURCE_DIR) + "/assets/StreamingAssets/english.json");
    nlohmann::json content = nlohmann::json::parse(f);
    std::vector<std::pair<int, std::string>> order;
    Sample s;
    for (auto& c : content["tasksData"]) {
        order.emplace_back(c["orderNumber"].get<int>(), c["name"].get<std::string>());
        if (c["name"] == category) {
            s.levels = static_cast<int>(c["Levels"].size());
            s.answer = c["Levels"][0]["rightAnswer"];
        }
    }
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i].second == category) s.card = static_cast<int>(i);
    auto& groups = content["subCategories"];
    for (size_t g = 0; g < groups.size() && s.group < 0; ++g)
        for (auto& member : groups[g]["subcategories"])
            if (member == category) s.group = static_cast<int>(order.size() + g);
    return s;
}

TEST(GameMenus, PlaysALevelFromTheStartMenuAndShowsTheProgress) {
    const Sample s = sample("Animals");
    ASSERT_GE(s.card, 0);
    ASSERT_GE(s.group, 0);
    ASSERT_FALSE(s.answer.empty());
    const std::string list = "Canvas/Directories/Frame/Scroll/Viewport/List/DirectoryButton#";
    const std::string group = list + std::to_string(s.group), card = list + std::to_string(s.card);
    std::vector<std::string> commands = {
        "waitfor Canvas/Buttons/Play 10", "wait 2", "tap Canvas/GDPR_dialog/Panel/Confirm", "wait 1",
        "tap Canvas/GDPR_dialog/Panel/Confirm", "step 2", "tap Canvas/LanguagePopup/Panel/Field/english", "step 2",
        "tap Canvas/Buttons/Play", "step 5", "tap " + group, "step 5",
        "tap " + card, "waitfor Canvas/Board 5", "wait 3",
    };
    for (char32_t c : eng::unicode::decode(s.answer))
        if (c != U' ') {
            commands.push_back("key " + eng::unicode::encode(c));
            commands.push_back("step 2");
        }
    for (const char* c : {"waitfor Canvas/WinPopup 5", "wait 2", "tap Canvas/WinPopup/Buttons/Continue",
                          "waitfor Canvas/Board 5", "wait 3", "tap Canvas/TopBar/MenuButton", "step 10",
                          "tap Canvas/MenuPopup/Panel/BackToMainMenu", "waitfor Canvas/Buttons/Play 5", "wait 0.5",
                          "tap Canvas/Buttons/Play", "step 5"})
        commands.push_back(c);
    commands.push_back("tap " + group);
    commands.push_back("step 5");
    const size_t treeAt = commands.size();
    commands.push_back("tree " + card + "/Text2");

    auto answers = drive(commands);
    ASSERT_EQ(answers.size(), commands.size() + 1);
    for (size_t i = 0; i < commands.size(); ++i)
        ASSERT_TRUE(answers[i].value("ok", false)) << commands[i] << " -> " << answers[i].dump();
    std::string progress = "<none>";
    for (auto& comp : answers[treeAt]["node"]["components"])
        if (comp["type"] == "Text") progress = comp["text"].get<std::string>();
    EXPECT_EQ(progress, "1/" + std::to_string(s.levels));
}

}  // namespace
