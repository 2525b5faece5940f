// The save file as the start-up meets it: read (whatever the file holds), the coins and the
// progress over the shipped content, the re-save, and the next start.
#include <string>

#include "engine/io/Files.h"
#include "fuzz/Harnesses.h"
#include "fuzz/harness/Support.h"
#include "game/data/GameData.h"
#include "game/data/LocalizationData.h"
#include "game/save/Progress.h"
#include "game/save/SaveJson.h"
#include "game/save/SaveManager.h"

namespace fuzz {
namespace {

// The shipped English content, for the progress to build tasks from.
GameData& shippedGame() {
    static GameData* data = [] {
        auto* g = new GameData();
        if (auto text = eng::files::readText(std::string(LEXIPIC_SOURCE_DIR) + "/assets/StreamingAssets/english.json"))
            g->useContent(readLocalizationData(*text, "english.json"));
        g->startCoins = 100;
        return g;
    }();
    return *data;
}

}  // namespace

int save(const uint8_t* data, size_t size) {
    quiet();
    if (size == 0) return 0;
    GameData& game = shippedGame();
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool hexForm = data[0] & 1;
    const SaveManager::Settings settings{game.startCoins, (data[0] & 2) != 0};
    const std::string path = scratch() + "/saves.json";
    for (const char* leftover : {".damaged", ".damaged.1"}) eng::files::remove(path + leftover);
    writeScratch("saves.json", hexForm ? SaveManager::toHex(body) : std::string(body));

    SaveManager first(path, settings);
    Progress progress(game);
    progress.useSave(&first, path);
    (void)progress.GetUnlockedDirs();
    (void)progress.IsAdsAllowed();
    for (const auto& record : first.saveData.levelsInfo)
        if (record) (void)progress.GetData(record->directoryName);
    for (const auto& category : game.levelsData) (void)progress.GetData(category.name);

    check(first.Save(path), "the record is saved");
    SaveManager next(path, settings);
    check(!next.startedOver(), "a saved record reads back at the next start");
    check(save_json::write(next.saveData) == save_json::write(first.saveData), "the next start reads the record saved");
    return 0;
}

}  // namespace fuzz
