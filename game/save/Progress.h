// The player's progress over the save file: the current task of a category, which categories are
// open, and the level states the board saves. The start-up creates the save file and hands it here
// (`useSave`) at every start-up; the board and the menus read and write progress through
// `Progress::Instance` without knowing the start-up.
//
// Without a save file (before the first start-up, or in a test that gives none) reads answer from
// the content alone and writes do nothing.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/data/CurrentTask.h"
#include "game/data/GameData.h"
#include "game/save/Unlocking.h"

class SaveManager;

class Progress {
public:
    // `data` must outlive this object.
    explicit Progress(GameData& data) : data_(data) {}
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    static inline Progress* Instance = nullptr;  // the live progress; null before start-up

    // The save file in use and its full path; `save` is owned by the caller and may be null.
    void useSave(SaveManager* save, std::string path);
    SaveManager* saveInstance() const { return save_; }
    const std::string& saveFilePath() const { return path_; }

    // The current task of category `name` (which becomes the current category); without a name, of
    // the current category.
    CurrentTask GetData(const std::string& name);
    CurrentTask GetData();
    // The task `GetData` built last.
    const CurrentTask& currentTask() const { return dictionary_; }
    // Categories open from the start (order number up to `unlockedAtStart`) and those the save opened.
    std::vector<std::string> GetUnlockedDirs();
    // Opens the next `unlockStep` categories of `sorted` that are not in `opened`.
    void UnlockNextLevels(const std::vector<std::string>& opened, const std::vector<TasksDictionary>& sorted);
    // The categories as the unlocking rule sees them now (game/save/Unlocking.h): in ascending order
    // number, open from the start or by the save, finished by the save; grouped when groups are on.
    std::vector<UnlockCategory> UnlockView() const;
    UnlockRules unlockRules() const;
    // Under `unlockForEachFinished`: opens what the finished categories have earned (a level-1 save
    // record each) and writes the save file when anything opened. The names opened, in order number.
    std::vector<std::string> UnlockEarned();
    // The categories to finish, in order, for the locked category `name` to open; empty when it is
    // open or nothing opens it.
    std::vector<std::string> OpenersOf(const std::string& name) const;
    // `OpenersOf` every locked category that something opens, by name, worked out together.
    std::map<std::string, std::vector<std::string>> AllOpeners() const;
    // Stores a level state and writes the save file.
    void SaveGameState(std::shared_ptr<LevelInfo> info);
    // Forgets the revealed letters of every category (their positions depend on the language).
    void ResetHintsOnLanguageChange();
    // The save record's ads flag (true when there is no save yet).
    bool IsAdsAllowed() const;
    // Stores the coin balance in the save record (written with the next save).
    void SetCoins(int coins);

private:
    GameData& data_;
    SaveManager* save_ = nullptr;
    std::string path_;
    CurrentTask dictionary_;
};
