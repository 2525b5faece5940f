// The save file: the player's coins, ads flag and per-category progress in "saves.json" in the
// persistent data folder.
//
// `SaveManager` owns the record in memory (`saveData`). It reads the file once, when it is created
// (at each start-up of the game data), and writes the whole record back in `Save`. Setters change
// the record in memory only.
//
// Forms of the file:
//  - hex form (normal play): the indented JSON text's UTF-8 bytes, each written as two uppercase hex
//    digits, nothing else ("{}" is stored as 7B7D). Read back in either case.
//  - plain form (with the game's debug switch on): the indented JSON text itself.
// Either form is read whatever the switch says. With the switch off, a plain file that holds a
// record is stored in the hex form at once; text that is neither is damage, and damage is never
// encoded (its hex form would read as hex at the next start, fail again and double in size).
//
// A file that holds no save record (damage, an edit gone wrong) is not lost: its bytes, exactly as
// found, are kept as "saves.json.damaged" beside it (an earlier copy there moves to
// "saves.json.damaged.1", which keeps one generation more), the error says why, and the new record
// is written at once, so the next start reads it and does not meet the damage again. Nothing is
// written over the damaged file when its copy could not be kept. `startedOver()` tells the start-up,
// which tells the player once.
//
// Every write replaces the file atomically (a temporary file beside it, flushed, then renamed over
// it), so a crash, a full disk or a power cut during a save leaves the previous save whole.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/DataToSave.h"

class SaveManager {
public:
    // What the save file needs of the game's settings.
    struct Settings {
        int startCoins = 0;        // coins of a new record
        bool debugButton = false;  // keep the file as plain JSON
    };

    // Reads the file at `path` with the settings of the live game data (`GameData::Instance`; the
    // defaults above when there is none). The start-up reports the `saves` loading step around it.
    explicit SaveManager(std::string path);
    SaveManager(std::string path, Settings settings);

    DataToSave saveData;

    // Writes the whole record to `path` in the form the debug switch selects. Returns false (the
    // error is logged, and the file at `path` keeps its previous content) when the write fails.
    bool Save(const std::string& path);

    // Removes every record of that category and appends `info` (the object itself) at the end.
    void SetDirectoryState(std::shared_ptr<LevelInfo> info);
    void SetDirectoryState(const LevelInfo& info) { SetDirectoryState(std::make_shared<LevelInfo>(info)); }
    // The first record of the category, or a new level-1 record for it that is NOT added to the list.
    std::shared_ptr<LevelInfo> GetDirectoryState(const std::string& name) const;
    // The category names of the records, in list order.
    std::vector<std::string> GetUnlockedDirectories() const;

    void SetCoinsData(int coins) { saveData.coinsCount = coins; }
    int GetCoins() const { return saveData.coinsCount; }
    void SetAds(bool ads) { saveData.ads = ads; }
    bool GetAds() const { return saveData.ads; }
    // Sets `lettersOppened` to 0 in every record (revealed letters belong to the old language's answer).
    void ResetLetters();

    // Reads `text` as plain JSON and tells whether the stored record `Equals` it (false when the
    // text cannot be read).
    bool Compare(std::string_view text) const;
    // Reads `text` as plain JSON. Throws eng::JsonError naming what is wrong.
    static DataToSave StringToStruct(std::string_view text);
    // Reads `text` (plain JSON) by the save file's rules, values no play can produce set to the
    // nearest playable one with a warning naming `source`. Nothing when it holds no save record
    // (`why` then names the fault).
    static std::optional<DataToSave> ReadRecord(std::string_view text, const std::string& source,
                                                std::string* why = nullptr);
    // Whether a file exists at `path`.
    static bool Check(const std::string& path);

    // The hex form of `text` (uppercase, no separators) and back. `fromHex` gives nothing for an odd
    // length or a character that is not a hex digit.
    static std::string toHex(std::string_view text);
    static std::optional<std::string> fromHex(std::string_view hex);

    const Settings& settings() const { return settings_; }

    // The file held no save record and this record was started afresh.
    bool startedOver() const { return startedOver_; }
    // Where the damaged file's bytes were kept; empty when they could not be (or nothing was damaged).
    const std::string& damagedCopy() const { return damagedCopy_; }

private:
    // Writes `json` to `path` in the hex form (atomically).
    bool EncryptJson(const std::string& json, const std::string& path);
    // Reads a hex-form text; nothing when it is not hex or does not hold a save record (`why` then
    // says which).
    std::optional<DataToSave> DecryptJson(std::string_view text, std::string* why = nullptr) const;
    std::optional<DataToSave> readPlain(std::string_view text, std::string* why = nullptr) const;
    void read(const std::string& path);
    // A new record for a file that holds none: the file's bytes (`text`; when null the file itself is
    // renamed) are kept as "<path>.damaged", the error names the fault, and the new record replaces
    // the file once its bytes are safe.
    void startOver(const std::string& path, const std::string* text, const std::string& why);
    // Keeps the damaged file as "<path>.damaged", moving an earlier, different copy to
    // "<path>.damaged.1" first. False when the bytes are not safely aside.
    static bool keepDamaged(const std::string& path, const std::string* text, const std::string& aside);
    // Values no play can produce are set to the nearest playable one, with a warning.
    static void repair(DataToSave& record, const std::string& path);
    DataToSave newRecord() const;

    Settings settings_;
    bool startedOver_ = false;
    std::string damagedCopy_;
};
