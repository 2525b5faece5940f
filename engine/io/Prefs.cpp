/*
 * Keeps named ints and strings in one sorted map behind a mutex and mirrors them to a JSON file.
 * Reads and changes first go through ensureLoadedLocked, which reads the file when nothing is
 * loaded or the path has moved; a change then writes the whole map out before the call returns.
 * The helpers ending in Locked expect the mutex to be held already, and as std::mutex is not
 * recursive, none of them may call a public Prefs method that takes it again.
 */
#include "engine/io/Prefs.h"

#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Json.h"

namespace eng {
namespace {

using Value = std::variant<int, std::string>;

struct Store {
    std::mutex mutex;
    std::string folderOverride;
    std::string loadedFrom;  // file path the map was read from
    bool loaded = false;
    // std::less<> lets find take a string_view without building a std::string first.
    std::map<std::string, Value, std::less<>> values;
};

Store& store() {
    static Store s;
    return s;
}

// Worked out afresh on each call, so a change of the persistent data folder shows up as a
// different path.
std::string pathLocked(const Store& s) {
    return files::join(s.folderOverride.empty() ? files::persistentDataPath() : s.folderOverride, "prefs.json");
}

// Without the rename the next change would write over the damaged file and its contents would be
// gone.
void setAside(const std::string& path) {
    const std::string aside = path + ".damaged";
    if (std::rename(path.c_str(), aside.c_str()) == 0)
        log::warning("the damaged preferences file was kept as " + aside);
}

void loadLocked(Store& s, const std::string& path) {
    s.values.clear();
    s.loadedFrom = path;
    // Set before the read, so that a missing, unreadable or damaged file counts as loaded;
    // otherwise each later call would try again and log the same warning.
    s.loaded = true;
    if (!files::exists(path)) return;
    std::string error;
    auto text = files::readText(path, &error);
    if (!text) {
        log::warning("preferences not read (" + error + "); starting with empty preferences");
        return;
    }
    nlohmann::json doc;
    std::string why;
    try {
        doc = parseJson(*text);
        if (!doc.is_object()) why = "not a JSON object";
    } catch (const JsonError& e) {
        why = e.what();
    }
    if (!why.empty()) {
        log::warning("preferences file " + path + " is damaged (" + why + "); starting with empty preferences");
        setAside(path);
        return;
    }
    for (const auto& [key, v] : doc.items()) {
        if (v.is_number_integer()) {
            const long long n = v.get<long long>();
            // 2147483648 is one above the largest int: it fails here and falls through to the
            // warning instead of being stored as a wrong number.
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
                s.values.emplace(key, static_cast<int>(n));
                continue;
            }
        } else if (v.is_string()) {
            s.values.emplace(key, v.get<std::string>());
            continue;
        }
        log::warning("preferences: entry \"" + key + "\" is neither a whole number nor a text; skipped");
    }
}

void ensureLoadedLocked(Store& s) {
    const std::string path = pathLocked(s);
    if (!s.loaded || path != s.loadedFrom) loadLocked(s, path);
}

// Invalid UTF-8 in a stored text is written with replacement characters rather than refused.
std::string dumpLocked(const Store& s, int indent) {
    // An empty store must dump as {}: a default json value is null, which loadLocked would reject
    // as not an object.
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : s.values) {
        if (const int* i = std::get_if<int>(&v))
            doc[k] = *i;
        else
            doc[k] = std::get<std::string>(v);
    }
    return doc.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Relies on ensureLoadedLocked having set loadedFrom. On failure the map keeps its change, so
// save() can try again.
bool writeLocked(Store& s) {
    const std::string folder = files::parentOf(s.loadedFrom);
    std::string error;
    if (!files::createDirectory(folder, &error)) {
        log::error("preferences not saved: " + error);
        return false;
    }
    return files::writeAtomic(s.loadedFrom, dumpLocked(s, 2) + "\n");
}

void setLocked(std::string_view key, Value value) {
    auto& s = store();
    ensureLoadedLocked(s);
    auto it = s.values.find(key);
    if (it != s.values.end()) {
        // An equal value costs no write. The comparison covers the kind as well, so the int 5
        // still replaces the text "5".
        if (it->second == value) return;
        it->second = std::move(value);
    } else {
        s.values.emplace(std::string(key), std::move(value));
    }
    writeLocked(s);
}

}  // namespace

bool Prefs::has(std::string_view key) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    return s.values.find(key) != s.values.end();
}

int Prefs::getInt(std::string_view key, int defaultValue) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    auto it = s.values.find(key);
    if (it == s.values.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

std::string Prefs::getString(std::string_view key, std::string_view defaultValue) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    auto it = s.values.find(key);
    if (it == s.values.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

void Prefs::setInt(std::string_view key, int value) {
    std::lock_guard lock(store().mutex);
    setLocked(key, value);
}

void Prefs::setString(std::string_view key, std::string_view value) {
    std::lock_guard lock(store().mutex);
    // string_view does not convert to std::string implicitly, so the variant needs the copy
    // spelled out.
    setLocked(key, std::string(value));
}

void Prefs::deleteKey(std::string_view key) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    writeLocked(s);
}

void Prefs::deleteAll() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    // An empty map may still have a file behind it, for instance one whose entries were all
    // skipped; that file is rewritten as {}, while a store with neither stays without a file.
    const bool hadFile = files::exists(s.loadedFrom);
    if (s.values.empty() && !hadFile) return;
    s.values.clear();
    writeLocked(s);
}

bool Prefs::save() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    return writeLocked(s);
}

std::vector<std::string> Prefs::keys() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    std::vector<std::string> out;
    out.reserve(s.values.size());
    for (const auto& kv : s.values) out.push_back(kv.first);
    return out;
}

std::string Prefs::toJsonText() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    return dumpLocked(s, -1);
}

void Prefs::useFolder(std::string folder) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    s.folderOverride = std::move(folder);
    // Forces a read on the next use even when the new path equals loadedFrom.
    s.loaded = false;
    s.values.clear();
}

// The folder override stays in force; just the loaded contents go.
void Prefs::reset() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    s.values.clear();
}

std::string Prefs::filePath() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    return pathLocked(s);
}

}  // namespace eng
