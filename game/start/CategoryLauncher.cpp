/*
 * Takes the start menu straight to the board when a category is named on the command line. `start`
 * reads the option and runs `Launch`, which waits for the game data, looks the name up and either
 * loads the board or stops with a log entry.
 */
#include "game/start/CategoryLauncher.h"

#include "engine/core/StaticState.h"
#include "engine/app/Options.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/resources/Registry.h"
#include "game/board/LevelManager.h"
#include "game/start/DataManager.h"
#include "game/common/Common.h"

ENG_REGISTER_COMPONENT(CategoryLauncher);

namespace {
const bool kStaticsReset = eng::StaticState::add("CategoryLauncher", [] { CategoryLauncher::resetStatics(); });
[[maybe_unused]] const bool kCategoryOptionDeclared = eng::app::declareOption(
    {"category", "NAME", "open the board on that category straight after start-up",
     [](const std::string& name) { return name.empty() ? std::string("takes a category name") : std::string(); }});
}  // namespace

void CategoryLauncher::start() {
    if (launched_) return;
    std::optional<std::string> name = eng::app::option("category");
    if (!name) return;
    // Set before the task runs, so a start menu loaded again finds it set and launches nothing,
    // even when the first launch ended without a board.
    launched_ = true;
    startTask(Launch(*name), "CategoryLauncher");
}

eng::Task CategoryLauncher::Launch(std::string name) {
    co_await eng::WaitUntil([] { return DataManager::Instance && DataManager::Instance->isDataReady(); });
    DataManager* dm = DataManager::Instance;
    const TasksDictionary* found = nullptr;
    for (const auto& c : dm->levelsData)
        if (c.name == name) found = &c;
    if (!found) {
        // A run asked for something the content cannot give: the caller learns it from the exit code.
        std::string names;
        for (const auto& c : dm->levelsData) names += (names.empty() ? "" : ", ") + c.name;
        eng::log::error("--category: the content has no category named \"" + name + "\"; it has: " +
                        (names.empty() ? std::string("none") : names));
        eng::Platform::requestQuit(2);
        co_return;
    }
    const CurrentTask task = dm->GetData(name);
    // A finished category stands one level past its last: with a dirLength of 10, level 10 still
    // opens the board and level 11 does not. A category without a saved record goes on to the
    // board.
    if (task.savedData && task.savedData->currentLevel > task.dirLength) {
        eng::log::warning("--category: \"" + name + "\" is already finished; the start menu stays");
        co_return;
    }
    LevelManager::isPaused = true;
    Common::LoadScene(1);
}
