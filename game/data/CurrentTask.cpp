/*
 * Fills a task from the category called name and the player's saved level, using a fresh LevelInfo
 * when there is no save.
 */
#include "game/data/CurrentTask.h"

void BuildCurrentTask(CurrentTask& task, const std::vector<TasksDictionary>& categories, const std::string& name,
                      std::shared_ptr<LevelInfo> saved, int defaultWinReward) {
    for (const auto& c : categories)
        if (c.name == name) {
            task.gameType = c.gameType;
            task.localizedDir = c.localizedName;
        }
    task.savedData = saved ? std::move(saved) : std::make_shared<LevelInfo>(name, 1);
    task.currentDir = name;
    const int current = task.savedData->currentLevel;
    for (const auto& c : categories) {
        if (c.name != name) continue;
        const int count = static_cast<int>(c.Levels.size());
        // Levels count from 1: with 12 levels and current 13 the level fields keep their earlier
        // values, though dirLength still becomes 12.
        if (current >= 1 && count >= current) {
            const TaskExample& level = c.Levels[static_cast<size_t>(current - 1)];
            task.rightAnswer = level.rightAnswer;
            task.imageText = level.imageText;
            task.wrongAnswers = level.wrongAnswers;
            task.imageDescription = level.imageDescription;
            // A cost of 0 means the default reward; a cost of 25 with a default of 10 gives 25.
            task.levelCost = level.cost == 0 ? defaultWinReward : level.cost;
            task.gameType = c.useMixedTypes ? level.gameType : c.gameType;
        }
        task.dirLength = count;
    }
}
