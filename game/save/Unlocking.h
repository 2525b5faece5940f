// Category unlocking as a rule over the categories' states, apart from the save file: which
// categories open now, which ones the player has to finish before a locked one opens, and which can
// never open at all. Progress applies it to the save; the content tool checks a pack with it.
//
// Two rules, chosen by `UnlockRules::forEachFinished`:
// - off (the game's first rule): once every open category that has levels is finished, the next
//   `unlockStep` locked categories in order number open;
// - on: every finished open category earns `unlockStep` openings. They go to the locked categories
//   of its groups first (in order number), then to the next locked ones in order number. The count
//   is kept from the states alone: the categories opened beyond those open from the start never
//   outnumber `unlockStep` × the finished ones.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "game/data/LocalizationData.h"

struct UnlockRules {
    int unlockStep = 1;
    bool forEachFinished = false;
};

// One category as the rule sees it.
struct UnlockCategory {
    std::string name;
    std::vector<int> groups;  // the groups listing it (indices; left empty when groups do not order unlocking)
    bool atStart = false;     // open from the start (its order number is at most `unlockedAtStart`)
    bool open = false;        // open from the start or opened by the save
    bool playable = true;     // has levels
    bool finished = false;
};

// `categories` are in ascending order number throughout.

// The content's categories in ascending order number (equal numbers keep their content order), as
// at a first start: open when their order number is at most `unlockedAtStart`, nothing finished.
// With `groupsOrder` each lists the indices of the `groups` naming it.
std::vector<UnlockCategory> UnlockViewOf(const std::vector<TasksDictionary>& content, const std::vector<SubCategories>& groups,
                                         bool groupsOrder, int unlockedAtStart);

// The names the rule opens now, in order number. Opening them may earn more (a finished category
// opened late); call again until nothing is returned to reach the rule's end state.
std::vector<std::string> UnlockNow(const std::vector<UnlockCategory>& categories, const UnlockRules& rules);

// The categories to finish, in the order to play them, for the locked category `target` to open:
// the open categories ahead of it that the rule waits for, and the locked ones between that open on
// the way. Empty when `target` is open, unknown, or cannot be opened by finishing anything.
std::vector<std::string> Openers(const std::vector<UnlockCategory>& categories, const UnlockRules& rules,
                                 const std::string& target);
// `Openers` of every locked category that can be opened, by name, at the cost of one play-through
// per distinct set of groups rather than one per category (a list of hundreds of cards asks for all).
std::map<std::string, std::vector<std::string>> AllOpeners(const std::vector<UnlockCategory>& categories,
                                                          const UnlockRules& rules);

// The categories that stay locked however the player plays: the rule applied while finishing every
// open category that has levels, until nothing more opens.
std::vector<std::string> NeverOpened(std::vector<UnlockCategory> categories, const UnlockRules& rules);
