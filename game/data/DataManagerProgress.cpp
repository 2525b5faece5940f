// STUBS — placeholder bodies for the current-task, progression and picture operations of
// DataManager (declared in game/data/DataManager.h). The board's work replaces this whole file
// with the real bodies; until then start-up runs with no pictures to prepare and no progression.
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "game/data/DataManager.h"
#include "game/save/SaveManager.h"
#include "game/storage/Storage.h"
#include "game/ui/Common.h"

CurrentTask DataManager::GetData(const std::string& name) {
    currentDir = name;
    dictionary.currentDir = name;
    if (saveInstance()) dictionary.savedData = saveInstance()->GetDirectoryState(name);
    return dictionary;
}

CurrentTask DataManager::GetData() { return GetData(currentDir); }

std::vector<TaskExample> DataManager::GetTasksInfo(const std::string& name) const {
    for (const auto& c : levelsData)
        if (c.name == name) return c.Levels;
    return {};
}

std::vector<std::string> DataManager::GetUnlockedDirs() { return saveInstance() ? saveInstance()->GetUnlockedDirectories() : std::vector<std::string>{}; }

void DataManager::UnlockNextLevels(const std::vector<std::string>&, const std::vector<TasksDictionary>&) {}

void DataManager::SaveGameState(std::shared_ptr<LevelInfo> info) {
    if (!saveInstance() || !info) return;
    saveInstance()->SetDirectoryState(std::move(info));
    saveInstance()->Save(saveFilePath());
}

void DataManager::ResetHintsOnLanguageChange() {
    if (!saveInstance()) return;
    saveInstance()->ResetLetters();
    saveInstance()->Save(saveFilePath());
}

std::shared_ptr<eng::Sprite> DataManager::getTaskPictureSprite(const std::string& picturePath) {
    return Storage()->getTaskPictureSprite(picturePath);
}

std::shared_ptr<eng::Sprite> DataManager::getFlagSprite(const std::string& language) {
    try {
        return Storage()->getFlagSprite(language);
    } catch (const std::exception&) {
        return Common::CreateSprite();
    }
}

std::shared_ptr<eng::Sprite> DataManager::getSubCategoryIcon(const std::string& name) {
    try {
        return Storage()->getSubCategoryIcon(name);
    } catch (const std::exception&) {
        return Common::CreateSprite();
    }
}

std::vector<GameResourceMeta> DataManager::getRequiredResources() { return {}; }

eng::Task DataManager::prepareCategoryResources(std::string, std::vector<TaskExample>, std::function<void()> onSuccess) {
    if (onSuccess) onSuccess();
    co_return;
}

eng::Task DataManager::prepareNextLevelData(std::shared_ptr<LevelInfo>) { co_await eng::NextFrame{}; }
