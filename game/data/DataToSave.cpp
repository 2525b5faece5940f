/*
 * Builds category progress records, and compares and copies whole saves. Records are matched by
 * directoryName, so list order does not matter to the comparison, and null entries are skipped
 * throughout.
 */
#include "game/data/DataToSave.h"

#include <algorithm>

LevelInfo::LevelInfo(std::string name, int level) : directoryName(std::move(name)), currentLevel(level) {}

LevelInfo::LevelInfo(std::string name, int level, std::vector<FailedLevel> failed)
    : directoryName(std::move(name)), currentLevel(level), failedLevels(std::move(failed)) {}

bool DataToSave::Equals(const DataToSave& other) const {
    for (const auto& theirs : other.levelsInfo) {
        if (!theirs) continue;
        bool found = false;
        for (const auto& mine : levelsInfo) {
            if (!mine || mine->directoryName != theirs->directoryName) continue;
            found = true;
            // Level 5 here against 7 there fails; 7 against 5 passes. The scan continues after a
            // match, so duplicates here must all pass.
            if (mine->currentLevel < theirs->currentLevel) return false;
        }
        if (!found) return false;
    }
    return true;
}

DataToSave DataToSave::clone() const {
    DataToSave copy;
    copy.coinsCount = coinsCount;
    copy.ads = ads;
    copy.levelsInfo.reserve(levelsInfo.size());
    for (const auto& r : levelsInfo)
        if (r) copy.levelsInfo.push_back(std::make_shared<LevelInfo>(*r));
    return copy;
}
