#include "game/save/SaveManager.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "game/data/GameData.h"
#include "game/save/SaveJson.h"

namespace {

// Hex digit values by character (-1: not a digit), built once.
struct HexTable {
    signed char value[256];
    constexpr HexTable() : value{} {
        for (int c = 0; c < 256; ++c) value[c] = -1;
        for (int c = 0; c < 10; ++c) value['0' + c] = static_cast<signed char>(c);
        for (int c = 0; c < 6; ++c) {
            value['A' + c] = static_cast<signed char>(10 + c);
            value['a' + c] = static_cast<signed char>(10 + c);
        }
    }
};
constexpr HexTable kHex;

SaveManager::Settings settingsOfGameData() {
    SaveManager::Settings s;
    if (const GameData* dm = GameData::Instance) {
        s.startCoins = dm->startCoins;
        s.debugButton = dm->debugButton;
    }
    return s;
}

}  // namespace

SaveManager::SaveManager(std::string path) : SaveManager(std::move(path), settingsOfGameData()) {}

SaveManager::SaveManager(std::string path, Settings settings) : settings_(settings) {
    read(path);
}

DataToSave SaveManager::newRecord() const {
    DataToSave d;
    d.coinsCount = settings_.startCoins;
    d.ads = true;
    return d;
}

std::string SaveManager::toHex(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(text.size() * 2, '\0');
    char* o = out.data();
    for (unsigned char b : text) {
        *o++ = kDigits[b >> 4];
        *o++ = kDigits[b & 15];
    }
    return out;
}

std::optional<std::string> SaveManager::fromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out(hex.size() / 2, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(hex.data());
    for (size_t i = 0; i < out.size(); ++i) {
        int hi = kHex.value[in[2 * i]], lo = kHex.value[in[2 * i + 1]];
        if ((hi | lo) < 0) return std::nullopt;
        out[i] = static_cast<char>((hi << 4) | lo);
    }
    return out;
}

DataToSave SaveManager::StringToStruct(std::string_view text) { return eng::fromJsonText<DataToSave>(text); }

std::optional<DataToSave> SaveManager::readPlain(std::string_view text, std::string* why) const {
    return save_json::read(text, why);
}

std::optional<DataToSave> SaveManager::DecryptJson(std::string_view text, std::string* why) const {
    auto json = fromHex(text);
    if (!json) {
        if (why) *why = "not in the hex form";
        return std::nullopt;
    }
    return readPlain(*json, why);
}

bool SaveManager::EncryptJson(const std::string& json, const std::string& path) {
    return eng::files::writeAtomic(path, toHex(json));
}

bool SaveManager::Check(const std::string& path) { return eng::files::isFile(path); }

void SaveManager::read(const std::string& path) {
    if (!Check(path)) {
        saveData = newRecord();
        return;
    }
    std::string error;
    auto text = eng::files::readText(path, &error);
    if (!text) {
        startOver(path, nullptr, "it cannot be read: " + error);
        return;
    }
    std::optional<DataToSave> read;
    std::string why;
    if (settings_.debugButton) {
        read = readPlain(*text, &why);
        std::string whyHex;
        if (!read) read = DecryptJson(*text, &whyHex);
        why = "as plain JSON: " + why + "; " + whyHex;
    } else {
        read = DecryptJson(*text, &why);
        if (!read && !fromHex(*text)) {
            // Not in the hex form: a plain file written with the debug switch on, or damage. A plain
            // record is used and stored in the hex form of the text just read. Damage is never
            // encoded: its hex form would read as hex at the next start, fail again and grow.
            // When the rewrite fails (full disk, read-only folder) the file stays as it was.
            std::string whyPlain;
            read = readPlain(*text, &whyPlain);
            if (read)
                EncryptJson(*text, path);
            else
                why += "; as plain JSON: " + whyPlain;
        }
    }
    if (!read) {
        startOver(path, &*text, why);
        return;
    }
    saveData = std::move(*read);
    repair(saveData, path);
}

bool SaveManager::keepDamaged(const std::string& path, const std::string* text, const std::string& aside) {
    if (eng::files::exists(aside)) {
        // A copy from an earlier damage (or from this one, when the game stopped before the new
        // record was written): an identical one is the same damage and stays; a different one
        // moves down a generation rather than being overwritten.
        if (text && eng::files::readText(aside) == *text) return true;
        if (std::rename(aside.c_str(), (aside + ".1").c_str()) != 0) return false;
    }
    return text ? eng::files::writeAtomic(aside, *text) : std::rename(path.c_str(), aside.c_str()) == 0;
}

void SaveManager::startOver(const std::string& path, const std::string* text, const std::string& why) {
    const std::string aside = path + ".damaged";
    const bool kept = keepDamaged(path, text, aside);
    eng::log::error("Save file " + path + " holds no save record (" + why + "); " +
                    (kept ? "it was kept as " + aside + " and " : "") + "a new record is started");
    saveData = newRecord();
    startedOver_ = true;
    if (!kept) return;  // the damaged bytes are nowhere else: the file stays until a save point
    damagedCopy_ = aside;
    Save(path);
}

std::optional<DataToSave> SaveManager::ReadRecord(std::string_view text, const std::string& source, std::string* why) {
    std::optional<DataToSave> record = save_json::read(text, why);
    if (record) repair(*record, source);
    return record;
}

void SaveManager::repair(DataToSave& record, const std::string& path) {
    for (auto& r : record.levelsInfo) {
        // Levels count from 1: an earlier one names no level of the content (no picture, no answer)
        // and could never be solved, so the category would stay stuck.
        if (r && r->currentLevel < 1) {
            eng::log::warning("Save file " + path + ": category \"" + r->directoryName + "\" is at level " +
                              std::to_string(r->currentLevel) + "; it continues at level 1");
            r->currentLevel = 1;
        }
    }
}

bool SaveManager::Save(const std::string& path) {
    std::string json = save_json::write(saveData);
    std::string error;
    bool ok = settings_.debugButton ? eng::files::writeAtomic(path, json, &error) : EncryptJson(json, path);
    if (!ok) eng::log::error("Progress not saved to " + path + (error.empty() ? "" : ": " + error));
    return ok;
}

void SaveManager::SetDirectoryState(std::shared_ptr<LevelInfo> info) {
    if (!info) return;
    auto& list = saveData.levelsInfo;
    std::erase_if(list, [&](const std::shared_ptr<LevelInfo>& r) { return !r || r->directoryName == info->directoryName; });
    list.push_back(std::move(info));
}

std::shared_ptr<LevelInfo> SaveManager::GetDirectoryState(const std::string& name) const {
    for (const auto& r : saveData.levelsInfo)
        if (r && r->directoryName == name) return r;
    return std::make_shared<LevelInfo>(name, 1);
}

std::vector<std::string> SaveManager::GetUnlockedDirectories() const {
    std::vector<std::string> out;
    out.reserve(saveData.levelsInfo.size());
    for (const auto& r : saveData.levelsInfo)
        if (r) out.push_back(r->directoryName);
    return out;
}

void SaveManager::ResetLetters() {
    for (auto& r : saveData.levelsInfo)
        if (r) r->lettersOppened = 0;
}

bool SaveManager::Compare(std::string_view text) const {
    auto other = readPlain(text);
    return other && saveData.Equals(*other);
}
