// A content pack on disk, as the game reads it:
//   ASSETS/StreamingAssets/<language>.json   one content file per language
//   ASSETS/Resources/<category>/<N>.png      task pictures (N_2..N_4 for four pictures), icon.png
//   ASSETS/Resources/<language>.png          flags
//   ASSETS/Resources/<iconName>.png          group icons
// The content files are read with the game's own reader (game/data/LocalizationData.h).
#pragma once
#include "game/data/LocalizationData.h"

#include <filesystem>
#include <string>
#include <vector>

namespace content {

namespace fs = std::filesystem;

// One broken rule: the content file (or a picture) it concerns, the JSON path inside that file
// (empty for the file as a whole) and what is wrong.
struct Problem {
    std::string file;
    std::string path;
    std::string message;
    std::string text() const;  // "english.json: tasksData[2].Levels[0].number: is 3, expected 1"
};

struct ContentFile {
    std::string language;  // file name without ".json"
    fs::path path;
    std::string text;
    LocalizationData data;
    bool readable = false;  // the game's reader accepted it (possibly after the raw checks' repairs)
};

struct ValidationReport {
    std::vector<ContentFile> files;  // sorted by file name
    std::vector<Problem> errors;     // broken invariants: the pack is not clean
    std::vector<Problem> warnings;   // legal but probably unintended (missing UI texts)
};

// True for a name that can become one path component: not empty, not "." or "..", no path
// separator, drive colon, wildcard, quote, angle bracket, pipe or control character, and no blank
// at either end.
bool isSafeFileName(const std::string& name);

// Lists ASSETS/StreamingAssets/*.json, sorted. Empty when the folder is missing.
std::vector<fs::path> contentFiles(const fs::path& assets);

// Checks every rule of the pack; see the README of tools/lexipic-content for the list.
ValidationReport validate(const fs::path& assets);

// Reads a whole file; throws std::runtime_error naming the file when it cannot.
std::string readFile(const fs::path& path);
// Replaces `path` atomically: writes a temporary file beside it, flushes, renames.
void writeFileAtomically(const fs::path& path, const std::string& bytes);

}  // namespace content
