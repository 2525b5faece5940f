// The records of the save file "saves.json": the root `DataToSave` with the coins, the ads flag and
// one `LevelInfo` per category the player has a state for. Field names are the file format and are
// written in declaration order; enumerations and counters are numbers.
//
// Records of categories are shared (`std::shared_ptr<LevelInfo>`): the record handed out for the
// category being played is the save record itself, so a hint recorded through it is in the save
// record too. Replacing a category's record (`SaveManager::SetDirectoryState`) puts the given object
// into the list.
#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/io/Json.h"

// A choose-an-answer level of a category that ended without coins won.
struct FailedLevel {
    int orderNumber = 0;  // the level's number
    int coins = 0;        // the coin result of that level (0 or less)

    bool operator==(const FailedLevel&) const = default;

    template <class IO>
    void fields(IO& io) {
        io("orderNumber", orderNumber);
        io("coins", coins);
    }
};

// One category's progress. The per-level fields describe the level now being played; solving it
// replaces the record by a new one for the next level (keeping `failedLevels`).
struct LevelInfo {
    std::string directoryName;                  // the category's `name`: the record's key
    int currentLevel = 1;                       // next level to play, from 1; > level count: complete
    int lettersOppened = 0;                     // letters revealed by the reveal-a-letter hint
    bool isLettersRemoved = false;              // the remove-wrong-letters hint was used
    int openedPictures = 0;                     // pixelate mode: sharpening steps bought
    std::vector<int> openedPlanks;              // planks mode: planks already removed
    std::string maskPath;                       // scratch mode: the saved scratch mask file
    std::vector<std::string> disclosedAnswers;  // choose-an-answer: wrong answers removed by hints
    bool chanseUsed = false;                    // choose-an-answer: the second chance was bought
    int levelBet = 0;                           // choose-an-answer: the bet placed; 0 = none yet
    std::vector<FailedLevel> failedLevels;      // choose-an-answer: levels that won no coins

    LevelInfo() = default;
    // A fresh record for `name` at `level`: counters 0, flags off, lists empty.
    LevelInfo(std::string name, int level);
    // The same, keeping the category's earlier failed levels.
    LevelInfo(std::string name, int level, std::vector<FailedLevel> failed);

    bool operator==(const LevelInfo&) const = default;

    template <class IO>
    void fields(IO& io) {
        io("directoryName", directoryName);
        io("currentLevel", currentLevel);
        io("lettersOppened", lettersOppened);
        io("isLettersRemoved", isLettersRemoved);
        io("openedPictures", openedPictures);
        io("openedPlanks", openedPlanks);
        io("maskPath", maskPath);
        io("disclosedAnswers", disclosedAnswers);
        io("chanseUsed", chanseUsed);
        io("levelBet", levelBet);
        io("failedLevels", failedLevels);
    }
};

// The file's root object.
struct DataToSave {
    int coinsCount = 0;
    bool ads = true;
    std::vector<std::shared_ptr<LevelInfo>> levelsInfo;  // in the order they were last stored; never null

    // True when `other` is not ahead of this record: every category of `other` is here too, and for
    // no category is this record's level lower than `other`'s. Coins and the ads flag are not
    // compared, so the relation is not symmetric. Used by the cloud-save reconciliation.
    bool Equals(const DataToSave& other) const;

    // A deep copy (the copy shares no category records with this one).
    DataToSave clone() const;

    template <class IO>
    void fields(IO& io) {
        io("coinsCount", coinsCount);
        io("ads", ads);
        if constexpr (std::is_same_v<IO, eng::JsonReader>) {
            std::vector<LevelInfo> records;
            io("levelsInfo", records);
            levelsInfo.clear();
            levelsInfo.reserve(records.size());
            for (auto& r : records) levelsInfo.push_back(std::make_shared<LevelInfo>(std::move(r)));
        } else {
            std::vector<LevelInfo> records;
            records.reserve(levelsInfo.size());
            for (const auto& r : levelsInfo)
                if (r) records.push_back(*r);
            io("levelsInfo", records);
        }
    }
};
