// DataManager: the current task, category progression and the pictures the screens show.
#include <algorithm>
#include <exception>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Template.h"
#include "game/data/DataManager.h"
#include "game/save/SaveErrors.h"
#include "game/save/SaveManager.h"
#include "game/storage/CoroutineWithData.h"
#include "game/storage/ErrorPopup.h"
#include "game/storage/Storage.h"
#include "game/ui/Common.h"

namespace {

// Texts of the loading settings for the current language, read from the loading screen when it is
// there, else from the packed settings record, else the defaults.
struct PictureMessages {
    std::string fileNotFound = "Resource file missing!";
    std::string unknownError = "Oops! Unknown error...";
    std::string resources = "Loading Resources Failed!";
};

// Without a loading screen the three texts above stand. The resources text is replaced only by a
// non-empty one; the other two are taken as the screen gives them.
PictureMessages pictureMessages(const DataManager& dm) {
    PictureMessages m;
    if (auto* lm = dm.LoadingManager()) {
        m.fileNotFound = lm->getFileNotFoundMessage();
        m.unknownError = lm->getUnknownErrorMessage();
        if (std::string r = lm->getResourcesErrorMessage(); !r.empty()) m.resources = r;
    }
    return m;
}

// Adds the second to fourth pictures of a four-picture level: number 7 gives "7_2", "7_3" and
// "7_4". The first is named by the plain number "7" and is added by the caller.
void addFourImages(std::vector<GameResourceMeta>& list, const std::string& parent, int number) {
    for (int k = 2; k <= 4; ++k)
        list.emplace_back(ResourceType::task_picture, parent, std::to_string(number) + "_" + std::to_string(k));
}

}  // namespace

// Also makes `name` the current category, which GetData() and ReloadDirectory then use. The kept
// record `dictionary` changes with it, and prepareNextLevelData reads the category's length and
// game type from there.
CurrentTask DataManager::GetData(const std::string& name) {
    currentDir = name;
    std::shared_ptr<LevelInfo> saved;
    if (saveInstance()) saved = saveInstance()->GetDirectoryState(name);
    BuildCurrentTask(dictionary, levelsData, name, std::move(saved), defaultWinReward);
    return dictionary;
}

CurrentTask DataManager::GetData() { return GetData(currentDir); }

// Returns a copy of the levels, or an empty list for an unknown category.
std::vector<TaskExample> DataManager::GetTasksInfo(const std::string& name) const {
    for (const auto& c : levelsData)
        if (c.name == name) return c.Levels;
    return {};
}

// Joins the categories open from the start with those the save lists. With unlockedAtStart 2,
// orderNumber 2 is still included and 3 is not. Names are not made unique, so a caller that counts
// them has to allow for repeats.
std::vector<std::string> DataManager::GetUnlockedDirs() {
    std::vector<std::string> out;
    for (const auto& c : levelsData)
        if (c.orderNumber <= unlockedAtStart) out.push_back(c.name);
    if (saveInstance())
        for (auto& n : saveInstance()->GetUnlockedDirectories()) out.push_back(n);
    return out;
}

// Opens the first unlockStep categories of `sorted` that are not open yet. With unlockStep 2,
// opened {A, C} and sorted A B C D E, it opens B and D. Only the save record in memory is changed;
// this method does not write the file.
void DataManager::UnlockNextLevels(const std::vector<std::string>& opened, const std::vector<TasksDictionary>& sorted) {
    if (!saveInstance()) return;
    std::set<std::string> skip(opened.begin(), opened.end());
    int left = unlockStep;
    for (const auto& c : sorted) {
        if (left <= 0) break;
        // The insert fails for a category that is already open and for one repeated in `sorted`,
        // so neither uses up a step.
        if (!skip.insert(c.name).second) continue;
        // A category without progress gives a fresh level-1 record that the save does not hold
        // yet; setting it back is what puts it there.
        saveInstance()->SetDirectoryState(saveInstance()->GetDirectoryState(c.name));
        --left;
    }
}

// Reached from LevelManager::OnDataSave through the subscription made in Initialize. Each call
// writes the whole file; a null record is ignored.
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

// A level cannot be played without its picture, so a failure shows a popup and is then thrown on:
// callers must expect an exception. A missing storage is thrown inside the try so that it takes
// the same way out.
std::shared_ptr<eng::Sprite> DataManager::getTaskPictureSprite(const std::string& picturePath) {
    try {
        if (!Storage()) throw std::runtime_error("no storage");
        return Storage()->getTaskPictureSprite(picturePath);
    } catch (const FileNotExistEsception&) {
        Common::ErrorPopup(pictureMessages(*this).fileNotFound);
        throw;
    } catch (const std::exception&) {
        Common::ErrorPopup(pictureMessages(*this).unknownError);
        throw;
    }
}

// Unlike a task picture, a missing flag is tolerated: the caller gets a substitute sprite. With
// debugButton on, the popup shows the error's own text and the exception goes on to the caller.
std::shared_ptr<eng::Sprite> DataManager::getFlagSprite(const std::string& language) {
    try {
        if (!Storage()) throw std::runtime_error("no storage");
        return Storage()->getFlagSprite(language);
    } catch (const std::exception& e) {
        if (!debugButton) return Common::CreateSprite();
        Common::ErrorPopup(e.what());
        throw;
    }
}

// Fails in the same way as getFlagSprite: a substitute sprite normally, popup and exception with
// debugButton on.
std::shared_ptr<eng::Sprite> DataManager::getSubCategoryIcon(const std::string& name) {
    try {
        if (!Storage()) throw std::runtime_error("no storage");
        return Storage()->getSubCategoryIcon(name);
    } catch (const std::exception& e) {
        if (!debugButton) return Common::CreateSprite();
        Common::ErrorPopup(e.what());
        throw;
    }
}

// Lists the current and the previous picture of each category. At level 3 of 10 that is "3" and
// "2"; at level 1 only "1"; in a complete category, at level 11 of 10, only "10". It goes through
// GetData, so currentDir and the kept task end on the last category.
std::vector<GameResourceMeta> DataManager::getRequiredResources() {
    std::vector<GameResourceMeta> list;
    for (size_t i = 0; i < levelsData.size(); ++i) {
        // Copied: GetData may not change levelsData, but the loop must not depend on it.
        const std::string name = levelsData[i].name;
        // Without a save each category counts as being at level 1.
        std::shared_ptr<LevelInfo> record = saveInstance() ? saveInstance()->GetDirectoryState(name)
                                                           : std::make_shared<LevelInfo>(name, 1);
        const CurrentTask task = GetData(record->directoryName);
        const int c = record->currentLevel;
        const int L = task.dirLength;
        const GameType T = task.gameType;
        if (c <= L) list.emplace_back(ResourceType::task_picture, name, std::to_string(c));
        if (c > 1) list.emplace_back(ResourceType::task_picture, name, std::to_string(c - 1));
        // Modes set to play without a picture need the category icon; it is listed in addition to
        // the level pictures.
        if ((T == GameType::ImageText && onlyText) || (T == GameType::ChoseAnAnswer && withoutImage))
            list.emplace_back(ResourceType::category_icon, name, "icon");
        if (T == GameType::FourImages)
            for (int k = 2; k <= 4; ++k) {
                if (c <= L)
                    list.emplace_back(ResourceType::task_picture, name, std::to_string(c) + "_" + std::to_string(k));
                if (c > 1)
                    list.emplace_back(ResourceType::task_picture, name, std::to_string(c - 1) + "_" + std::to_string(k));
            }
    }
    // A game with one language has no choice to offer, so no flags are needed.
    if (Languages.size() > 1)
        for (const auto& l : Languages) list.emplace_back(ResourceType::flag_icon, l);
    if (enableSubcategories)
        for (const auto& g : subCategories) list.emplace_back(ResourceType::subcategory_icon, g.iconName);
    return list;
}

// The parameters are taken by value because the coroutine still uses them after it has been
// suspended, when the caller's objects may be gone.
eng::Task DataManager::prepareCategoryResources(std::string categoryName, std::vector<TaskExample> categoryTasks,
                                                std::function<void()> onSuccess) {
    // Packed content is already there, so the callback runs at once, with no waiting and no
    // loading circle.
    if (!isContentStoredOnWebServer) {
        if (onSuccess) onSuccess();
        co_return;
    }
    std::vector<GameResourceMeta> list;
    for (const auto& level : categoryTasks) {
        list.emplace_back(ResourceType::task_picture, categoryName, std::to_string(level.number));
        if (level.gameType == GameType::FourImages) addFourImages(list, categoryName, level.number);
    }

    // Stays empty when the template or the root is missing; the pictures are then prepared without
    // a circle.
    eng::Ref<eng::SceneObject> circle;
    if (auto tpl = Common::LoadTemplate("LoadingCircle"))
        if (eng::SceneObject* root = Common::getRootTransform()) circle.reset(eng::instantiate(*tpl, root));

    eng::Ref<DataManager> self(this);
    if (!Storage()) co_return;
    CoroutineWithData cd(this, Storage()->prepareGameResources(list));
    co_await eng::WaitUntil([h = cd.coroutine()] { return h.done(); });
    // The component may have been destroyed during the wait, so from here on it is reached through
    // `dm` and not `this`.
    DataManager* dm = self.get();
    if (!dm) co_return;
    // Null when the task left no bool result, which counts as a failure just like false.
    const bool* ok = cd.resultAs<bool>();
    if (ok && *ok) {
        if (onSuccess) onSuccess();
        if (circle) eng::World::get().destroy(circle.get());
    } else {
        Common::ErrorPopup(pictureMessages(*dm).resources);
    }
}

// Prepares the pictures of the level after the one being started: at level 4 of 10 it asks for
// "5", and for a four-picture category also "5_2" to "5_4". On the last level there is nothing to
// fetch.
eng::Task DataManager::prepareNextLevelData(std::shared_ptr<LevelInfo> record) {
    if (!record || record->currentLevel >= dictionary.dirLength) {
        co_await eng::NextFrame{};
        co_return;
    }
    const int next = record->currentLevel + 1;
    std::vector<GameResourceMeta> list;
    list.emplace_back(ResourceType::task_picture, record->directoryName, std::to_string(next));
    if (dictionary.gameType == GameType::FourImages) addFourImages(list, record->directoryName, next);

    eng::Ref<DataManager> self(this);
    if (!Storage()) co_return;
    CoroutineWithData cd(this, Storage()->prepareGameResources(list));
    co_await eng::WaitUntil([h = cd.coroutine()] { return h.done(); });
    const bool* ok = cd.resultAs<bool>();
    if (ok && *ok) co_return;
    // A failure is not shown to the player; a new task tries again after five seconds, and so on
    // until it succeeds or the component is gone. The record is shared and its level is read anew
    // each time, so a retry follows any progress made meanwhile.
    co_await eng::WaitSeconds(5);
    if (DataManager* dm = self.get()) dm->startTask(dm->prepareNextLevelData(record), "prepareNextLevelData");
}
