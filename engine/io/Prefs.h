// The preferences store: small named ints and strings that outlive the application ("language",
// "Music", "endTime"...). Main thread.
//
// The store lives in prefs.json in the persistent data folder, one JSON object whose values are
// numbers (ints) or strings. It is read on first use; every change that alters the store replaces
// the file atomically at once, so a crash loses nothing already set. A damaged file (not JSON, not an
// object) is set aside as prefs.json.damaged and the store starts empty with a logged warning; single
// entries of another kind are skipped with a warning.
//
// A key holds one value: setting an int replaces a string of the same key and the other way round.
// Reading a key of the other kind gives the default.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Prefs {
public:
    static bool has(std::string_view key);
    static int getInt(std::string_view key, int defaultValue = 0);
    static std::string getString(std::string_view key, std::string_view defaultValue = {});
    static void setInt(std::string_view key, int value);
    static void setString(std::string_view key, std::string_view value);
    static void deleteKey(std::string_view key);
    static void deleteAll();
    // Writes the file now (it is already current after each change; this retries a failed write).
    // Returns whether the file holds the store afterwards.
    static bool save();

    // Every key, sorted, and the whole store as JSON text (the automation driver's `prefs`).
    static std::vector<std::string> keys();
    static std::string toJsonText();

    // Reads the store from `folder` instead of the persistent data folder (tests); an empty folder
    // goes back to following the persistent data folder. The in-memory store is dropped and read
    // afresh on next use.
    static void useFolder(std::string folder);
    // Drops the in-memory store so that the next use reads the file again (tests, and a changed
    // persistent data folder).
    static void reset();
    // The file the store reads and writes.
    static std::string filePath();
};

}  // namespace eng
