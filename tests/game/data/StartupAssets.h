// A small game's assets folder for start-up scene tests: the start menu scene with a DataManager
// configured per test, content files written per test, and the bundled loading screen, error popup
// and settings records. Removed with everything in it at the end.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "game/data/LocalizationData.h"
#include "tests/engine/io/TempDir.h"
#include "tests/support/Harness.h"

namespace startup_test {

namespace fs = std::filesystem;

// Two categories, a few UI texts, two groups and filler letters.
inline LocalizationData sampleContent(const std::string& playText = "Play") {
    LocalizationData d;
    d.tasksData.emplace_back("Animals", 3, GameType::Default, 0);
    d.tasksData.emplace_back("Fruit", 2, GameType::Pixel, 1);
    d.tasksData[0].Levels[0].rightAnswer = "dog";
    d.gameItems = {{ElementType::play_button, playText}, {ElementType::retry, "Retry"}, {ElementType::quit_button, "Quit"}};
    d.subCategories.emplace_back(SubCategories::newGroup);
    d.randomLetters = {U'a', U'b', U'ß'};
    return d;
}

class StartupAssets {
public:
    // `settings`: the DataManager's authored fields (Languages defaults to english only).
    // `canvasChildren`: extra objects under the main canvas.
    explicit StartupAssets(nlohmann::json settings = nlohmann::json::object(),
                           nlohmann::json canvasChildren = nlohmann::json::array()) {
        const std::string bundled = test::bundledAssets() + "/Resources";
        fs::create_directories(dir_.path() + "/Resources/~PREFABS");
        fs::create_directories(dir_.path() + "/StreamingAssets");
        fs::create_directories(dir_.path() + "/Scenes");
        for (const char* f : {"LoadingSettings.json", "AdsIapSettings.json", "~PREFABS/LoadingScreen.json", "~PREFABS/ErrorPopup.json"})
            fs::copy_file(bundled + "/" + f, resources() + "/" + f);
        writeScene(std::move(settings), std::move(canvasChildren));
        writeContent("english", writeLocalizationData(sampleContent()));
    }

    const std::string& path() const { return dir_.path(); }
    std::string resources() const { return dir_.path() + "/Resources"; }
    std::string savePathIn(const std::string& dataDir) const { return dataDir + "/saves.json"; }

    void writeScene(nlohmann::json settings, nlohmann::json canvasChildren = nlohmann::json::array()) {
        if (!settings.contains("Languages")) settings["Languages"] = {"english"};
        settings["type"] = "DataManager";
        nlohmann::json canvas = {{"name", "Canvas"},
                                 {"tag", "main_canvas"},
                                 {"rect", {{"stretch", true}}},
                                 {"components", {{{"type", "Canvas"}}, {{"type", "CanvasScaler"}}}},
                                 {"children", canvasChildren}};
        nlohmann::json data = {{"name", "DataManager"}, {"components", {settings}}};
        write("Scenes/scene0.json", nlohmann::json{{"objects", {canvas, data}}}.dump(2));
    }
    void writeContent(const std::string& language, const std::string& text) {
        write("StreamingAssets/" + language + ".json", text);
    }
    void removeContent(const std::string& language) { fs::remove(dir_.path() + "/StreamingAssets/" + language + ".json"); }
    void removeResource(const std::string& relative) { fs::remove(resources() + "/" + relative); }
    void write(const std::string& relative, const std::string& text) {
        fs::path p = fs::path(dir_.path()) / relative;
        fs::create_directories(p.parent_path());
        FILE* f = std::fopen(p.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

private:
    eng::testing::TempDir dir_;
};

}  // namespace startup_test
