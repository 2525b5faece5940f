// Shared pieces of the remote-content tests: a small content pack, frames run against real time
// (the network does not wait for fixed frames), and what the cache holds.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "engine/io/Files.h"
#include "engine/io/Http.h"
#include "game/data/LocalizationData.h"
#include "tests/support/Harness.h"

namespace remote_test {

namespace fs = std::filesystem;

// "Animals" (10 levels), "Wild animals" (3 levels, a blank in its name) and one group.
inline LocalizationData smallPack() {
    LocalizationData d;
    d.tasksData.emplace_back("Animals", 10, GameType::Default, 0);
    d.tasksData.emplace_back("Wild animals", 3, GameType::Default, 1);
    const char* answers[] = {"dog", "cat", "cow", "pig", "hen", "fox", "owl", "bee", "ant", "elk"};
    for (auto& c : d.tasksData)
        for (size_t k = 0; k < c.Levels.size(); ++k) {
            c.Levels[k].rightAnswer = answers[k];
            c.Levels[k].wrongAnswers.clear();
        }
    SubCategories group;
    group.iconName = "nature";
    group.localizedTitle = "Nature";
    group.subcategories = {"Animals", "Wild animals"};
    d.subCategories.push_back(group);
    d.gameItems = {{ElementType::play_button, "Play"}};
    d.randomLetters = {U'a', U'b', U'c'};
    return d;
}

// Runs frames until `done`, giving the network a moment between frames; false after `seconds` of
// real time.
inline bool runUntil(test::Harness& h, const std::function<bool()>& done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        eng::HttpClient::instance().pump(1);
        h.step(1);
    }
    return true;
}

// Until every request and file write has finished and been handed back.
inline bool settle(test::Harness& h, double seconds = 10) {
    const bool ok = runUntil(h, [] { return eng::HttpClient::instance().activeCount() == 0 && eng::files::pendingBackgroundWrites() == 0; },
                             seconds);
    h.step(2);
    return ok;
}

// Every file below `folder`, as paths relative to it (hidden temporary files included).
inline std::set<std::string> filesBelow(const std::string& folder) {
    std::set<std::string> out;
    std::error_code ec;
    if (!fs::exists(folder, ec)) return out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), folder).string());
    return out;
}

}  // namespace remote_test
