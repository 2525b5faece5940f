/*
 * Shared helpers of the harnesses: a per-process scratch folder and files in it, a silenced log,
 * and a check that aborts the process so the fuzzer records the input.
 */
#include "fuzz/harness/Support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"

namespace fuzz {

namespace fs = std::filesystem;

// Created on the first call and kept for the life of the process; the process id in the name keeps
// parallel runs apart. A normal exit removes it, an abort from check() does not.
const std::string& scratch() {
    struct Folder {
        std::string path;
        Folder() {
            std::error_code ec;
            const fs::path base = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                                                                     : fs::temp_directory_path();
            path = (base / ("lexipic-fuzz-" + std::to_string(::getpid()))).string();
            // Clears what an earlier process with the same id may have left.
            fs::remove_all(path, ec);
            fs::create_directories(path);
        }
        ~Folder() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static Folder folder;
    return folder.path;
}

// `name` may hold subfolders, as in "prefs/prefs.json". The temporary stream closes at the end of
// its statement, before the path is returned for reading.
std::string writeScratch(const std::string& name, std::string_view bytes) {
    const fs::path path = fs::path(scratch()) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

void quiet() {
    // The static initialiser runs once, so calling this for every input costs almost nothing.
    static const bool once = [] {
        eng::log::setQuiet(true);
        eng::log::setCapture(false);
        return true;
    }();
    (void)once;
}

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
