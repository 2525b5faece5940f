// CurrentTask — the level to be played next in a category, as the game data builds it from the
// content and the saved progress (DataManager::GetData). A value record: every request returns a
// copy, except `savedData`, which is the category's save record itself when the save holds one
// (so a hint recorded through it is in the save record too), otherwise a fresh level-1 record the
// save does not hold yet.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/data/LocalizationData.h"
#include "game/data/DataToSave.h"

struct CurrentTask {
    std::shared_ptr<LevelInfo> savedData;
    std::string currentDir;    // the category's name
    std::string localizedDir;  // the category's shown title
    GameType gameType = GameType::Default;
    std::string rightAnswer;
    std::vector<std::string> wrongAnswers;
    std::string imageText;
    std::string imageDescription;
    int levelCost = 0;  // coins paid for solving the level
    int dirLength = 0;  // levels in the category
};

// The task of category `name` (steps of DataManager::GetData without the manager): `task` is the
// record kept from the previous request and is updated in place. Level fields change only when
// the record's level exists; for a complete category they keep the previous request's values and
// `gameType` is the category's. `defaultWinReward` is paid for a level whose cost is 0.
void BuildCurrentTask(CurrentTask& task, const std::vector<TasksDictionary>& categories, const std::string& name,
                      std::shared_ptr<LevelInfo> saved, int defaultWinReward);
