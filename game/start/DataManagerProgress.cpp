// DataManager: preparing the pictures the menus and the next levels show.
#include <algorithm>
#include <exception>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Template.h"
#include "game/start/DataManager.h"
#include "game/save/SaveManager.h"
#include "game/storage/CoroutineWithData.h"
#include "game/storage/ErrorPopup.h"
#include "game/storage/Storage.h"
#include "game/common/Common.h"

namespace {

// Starts at 2 because the callers add the unsuffixed picture themselves. Number 7 adds "7_2",
// "7_3" and "7_4" beside their "7".
void addFourImages(std::vector<GameResourceMeta>& list, const std::string& parent, int number) {
    for (int k = 2; k <= 4; ++k)
        list.emplace_back(ResourceType::task_picture, parent, std::to_string(number) + "_" + std::to_string(k));
}

}  // namespace

// Builds the list from each category's saved level, so it covers the current and previous level of
// a category instead of its whole content. The list depends on the progress at the time of the
// call.
std::vector<GameResourceMeta> DataManager::getRequiredResources() {
    std::vector<GameResourceMeta> list;
    for (size_t i = 0; i < levelsData.size(); ++i) {
        // Copied: GetData may not change levelsData, but the loop must not depend on it.
        const std::string name = levelsData[i].name;
        // Without a save manager a fresh record at level 1 stands in, so a category still asks for
        // its first picture.
        std::shared_ptr<LevelInfo> record = saveInstance() ? saveInstance()->GetDirectoryState(name)
                                                           : std::make_shared<LevelInfo>(name, 1);
        const CurrentTask task = GetData(record->directoryName);
        const int c = record->currentLevel;
        const int L = task.dirLength;
        const GameType T = task.gameType;
        // The level can stand one past the end once a category is finished. With L = 5 and c = 6
        // this line adds nothing and the next adds "5"; with c = 1 just "1" is added.
        if (c <= L) list.emplace_back(ResourceType::task_picture, name, std::to_string(c));
        if (c > 1) list.emplace_back(ResourceType::task_picture, name, std::to_string(c - 1));
        // These two modes need the category icon in addition to the task pictures requested above.
        if ((T == GameType::ImageText && onlyText) || (T == GameType::ChoseAnAnswer && withoutImage))
            list.emplace_back(ResourceType::category_icon, name, "icon");
        if (T == GameType::FourImages)
            for (int k = 2; k <= 4; ++k) {
                // The extra pictures follow the same bounds as the main ones: c = 3 of 5 adds
                // "3_2" to "3_4" here and "2_2" to "2_4" below.
                if (c <= L)
                    list.emplace_back(ResourceType::task_picture, name, std::to_string(c) + "_" + std::to_string(k));
                if (c > 1)
                    list.emplace_back(ResourceType::task_picture, name, std::to_string(c - 1) + "_" + std::to_string(k));
            }
    }
    // With a single language there is no choice to show, so no flags are requested.
    if (Languages.size() > 1)
        for (const auto& l : Languages) list.emplace_back(ResourceType::flag_icon, l);
    if (enableSubcategories)
        for (const auto& g : subCategories) list.emplace_back(ResourceType::subcategory_icon, g.iconName);
    return list;
}

// The parameters are taken by value because the coroutine outlives the caller's statement;
// references could dangle across the wait below.
eng::Task DataManager::prepareCategoryResources(std::string categoryName, std::vector<TaskExample> categoryTasks,
                                                std::function<void()> onSuccess) {
    // Content that is not on the server needs no preparation, so onSuccess runs at once, with no
    // loading circle and no wait.
    if (!isContentStoredOnWebServer) {
        if (onSuccess) onSuccess();
        co_return;
    }
    std::vector<GameResourceMeta> list;
    for (const auto& level : categoryTasks) {
        list.emplace_back(ResourceType::task_picture, categoryName, std::to_string(level.number));
        if (level.gameType == GameType::FourImages) addFourImages(list, categoryName, level.number);
    }

    eng::Ref<eng::SceneObject> circle;
    if (auto tpl = Common::LoadTemplate("LoadingCircle"))
        if (eng::SceneObject* root = Common::getRootTransform()) circle.reset(eng::instantiate(*tpl, root));

    // The component can be destroyed while the task is suspended, so it is reached through this
    // reference after the wait, not through `this`.
    eng::Ref<DataManager> self(this);
    if (!Storage()) co_return;
    CoroutineWithData cd(this, Storage()->prepareGameResources(list));
    co_await eng::WaitUntil([h = cd.coroutine()] { return h.done(); });
    DataManager* dm = self.get();
    if (!dm) co_return;
    const bool* ok = cd.resultAs<bool>();
    // A missing result counts as a failure, just like a false one.
    if (ok && *ok) {
        if (onSuccess) onSuccess();
        if (circle) eng::World::get().destroy(circle.get());
    } else {
        Common::ErrorPopup(dm->pictures_.messages().resources);
    }
}

eng::Task DataManager::prepareNextLevelData(std::shared_ptr<LevelInfo> record) {
    // Raising the counter makes this the newest preparation and outdates earlier ones. Retries
    // call nextLevelData directly with their old number, so they don't outdate themselves.
    return nextLevelData(std::move(record), ++nextLevelPreparation_);
}

eng::Task DataManager::nextLevelData(std::shared_ptr<LevelInfo> record, unsigned preparation) {
    // Nothing follows the last level: with dirLength 10, level 9 prepares 10, while level 10 ends
    // here after one frame.
    if (!record || record->currentLevel >= progress_.currentTask().dirLength) {
        co_await eng::NextFrame{};
        co_return;
    }
    const int next = record->currentLevel + 1;
    std::vector<GameResourceMeta> list;
    list.emplace_back(ResourceType::task_picture, record->directoryName, std::to_string(next));
    if (progress_.currentTask().gameType == GameType::FourImages) addFourImages(list, record->directoryName, next);

    eng::Ref<DataManager> self(this);
    if (!Storage()) co_return;
    CoroutineWithData cd(this, Storage()->prepareGameResources(list));
    co_await eng::WaitUntil([h = cd.coroutine()] { return h.done(); });
    const bool* ok = cd.resultAs<bool>();
    if (ok && *ok) co_return;
    // A failure shows no popup; the task waits and tries again in the background.
    co_await eng::WaitSeconds(5);
    // Each level start begins its own preparation; without this, every level played while the server
    // is away would leave one more loop retrying for ever.
    DataManager* dm = self.get();
    // Preparation 3 stops here if a newer level start has raised the counter to 4. Otherwise a new
    // task takes over with the same number and works out the next level from the shared record
    // again.
    if (dm && dm->nextLevelPreparation_ == preparation)
        dm->startTask(dm->nextLevelData(record, preparation), "prepareNextLevelData");
}
