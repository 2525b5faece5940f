/*
 * Lays the save's records over the content in `data_` to tell which categories are open or
 * finished, and passes changes on to `save_`. A record in the save is what marks a category as
 * opened by it, so opening one comes down to storing a record under its name. Some changes stay in
 * memory until a later save, while others are followed at once by a write to `path_`; `useSave`
 * therefore sets both together.
 */
#include "game/save/Progress.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/StaticState.h"
#include "game/save/SaveManager.h"

namespace {
// The variable exists so that `add` runs during static initialisation; the callback clears the
// pointer to the live object.
const bool kStaticsReset = eng::StaticState::add("Progress", [] { Progress::Instance = nullptr; });
}  // namespace

void Progress::useSave(SaveManager* save, std::string path) {
    save_ = save;
    path_ = std::move(path);
}

// For a category without a record `GetDirectoryState` makes a level-1 one and does not store it,
// so asking for a task does not open the category.
CurrentTask Progress::GetData(const std::string& name) {
    data_.currentDir = name;
    std::shared_ptr<LevelInfo> saved;
    if (save_) saved = save_->GetDirectoryState(name);
    BuildCurrentTask(dictionary_, data_.levelsData, name, std::move(saved), data_.defaultWinReward);
    return dictionary_;
}

// The argument refers to `currentDir` itself; the overload then assigns the string to itself,
// which leaves it unchanged.
CurrentTask Progress::GetData() { return GetData(data_.currentDir); }

std::vector<std::string> Progress::GetUnlockedDirs() {
    std::vector<std::string> out;
    for (const auto& c : data_.levelsData)
        if (c.orderNumber <= data_.unlockedAtStart) out.push_back(c.name);
    if (save_)
        for (auto& n : save_->GetUnlockedDirectories()) out.push_back(n);
    return out;
}

void Progress::UnlockNextLevels(const std::vector<std::string>& opened, const std::vector<TasksDictionary>& sorted) {
    if (!save_) return;
    std::set<std::string> skip(opened.begin(), opened.end());
    int left = data_.unlockStep;
    for (const auto& c : sorted) {
        if (left <= 0) break;
        // Fails for names in `opened` and for repeats in `sorted`, so neither uses up the step.
        // With a step of 2, A opened and A, B, C, D sorted, B and C open.
        if (!skip.insert(c.name).second) continue;
        save_->SetDirectoryState(save_->GetDirectoryState(c.name));
        --left;
    }
}

std::vector<UnlockCategory> Progress::UnlockView() const {
    std::vector<UnlockCategory> view =
        UnlockViewOf(data_.levelsData, data_.subCategories, data_.enableSubcategories, data_.unlockedAtStart);
    if (!save_) return view;
    const std::vector<std::string> savedList = save_->GetUnlockedDirectories();
    const std::unordered_set<std::string> saved(savedList.begin(), savedList.end());
    std::unordered_map<std::string, const TasksDictionary*> content;
    for (const TasksDictionary& t : data_.levelsData) content.emplace(t.name, &t);
    for (UnlockCategory& c : view) {
        if (!saved.count(c.name)) continue;
        c.open = true;
        const std::shared_ptr<LevelInfo> record = save_->GetDirectoryState(c.name);
        // `currentLevel` is the level to play next: with 10 levels the category is finished from
        // 11 on (11 - 1 >= 10). An empty category does not count as finished.
        if (auto t = content.find(c.name); t != content.end())
            c.finished = !t->second->Levels.empty() && record &&
                         record->currentLevel - 1 >= static_cast<int>(t->second->Levels.size());
    }
    return view;
}

UnlockRules Progress::unlockRules() const { return {data_.unlockStep, data_.unlockForEachFinished}; }

std::vector<std::string> Progress::UnlockEarned() {
    if (!save_) return {};
    std::vector<std::string> opened = UnlockNow(UnlockView(), unlockRules());
    for (const std::string& name : opened) save_->SetDirectoryState(save_->GetDirectoryState(name));
    // Written at once: an opening the player has been shown is not shown again after a restart.
    if (!opened.empty()) save_->Save(path_);
    return opened;
}

std::vector<std::string> Progress::OpenersOf(const std::string& name) const { return Openers(UnlockView(), unlockRules(), name); }

// The `::` reaches the free function, which the member of the same name hides here.
std::map<std::string, std::vector<std::string>> Progress::AllOpeners() const { return ::AllOpeners(UnlockView(), unlockRules()); }

void Progress::SaveGameState(std::shared_ptr<LevelInfo> info) {
    if (!save_ || !info) return;
    save_->SetDirectoryState(std::move(info));
    save_->Save(path_);
}

void Progress::ResetHintsOnLanguageChange() {
    if (!save_) return;
    save_->ResetLetters();
    save_->Save(path_);
}

bool Progress::IsAdsAllowed() const { return save_ ? save_->GetAds() : true; }

void Progress::SetCoins(int coins) {
    if (save_) save_->SetCoinsData(coins);
}
