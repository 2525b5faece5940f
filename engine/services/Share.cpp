/*
 * Copies a picture into a folder outside the game, or passes the request to an installed handler.
 * The folder override and the handler sit in function-local statics that the two setters write, so
 * a change takes effect at the next call. The folder search runs anew each time, so a folder that
 * appears or goes away while the program runs is noticed.
 */
#include "engine/services/Share.h"

#include <cstdlib>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace eng::share {
namespace {

std::string& overrideFolder() {
    static std::string f;
    return f;
}
Handler& handler() {
    static Handler h;
    return h;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable reads as empty, since a std::string must not be built from a null pointer.
    return v ? v : "";
}

// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs (a shell fragment of such lines).
std::string fromUserDirsFile(const std::string& home) {
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') {
        if (home.empty()) return {};
        config = files::join(home, ".config");
    }
    std::ifstream in(files::join(config, "user-dirs.dirs"));
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        // Matches at position 0 only, so a commented-out line is passed over. The first match
        // decides, even if its value is unusable.
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) {
            if (home.empty()) return {};
            // 5 is the length of "$HOME": with home /home/u, "$HOME/Pictures" becomes
            // "/home/u/Pictures".
            v = home + v.substr(5);
        }
        return !v.empty() && v[0] == '/' ? v : std::string();
    }
    return {};
}

bool desktopCopy(const std::string& path, std::string* where, std::string* error) {
    const std::string folder = picturesFolder();
    std::string err;
    if (folder.empty()) err = "there is no pictures folder to share to";
    std::optional<std::vector<uint8_t>> bytes;
    // An empty err means no failure so far; each step runs only then, so the first failure is the
    // one reported.
    if (err.empty()) bytes = files::readBytes(path, &err);
    const std::string target = files::join(folder, files::fileName(path));
    if (err.empty() && bytes && files::writeAtomic(target, *bytes, &err)) {
        if (where) *where = target;
        return true;
    }
    if (err.empty()) err = "the picture could not be read";
    log::error("Sharing " + path + " failed: " + err);
    if (error) *error = err;
    return false;
}

}  // namespace

std::string picturesFolder() {
    if (const std::string& f = overrideFolder(); !f.empty()) {
        files::createDirectory(f);
        // An override that cannot be used gives no folder at all; the search below is not tried.
        return files::isDirectory(f) ? f : std::string();
    }
    const std::string home = env("HOME");
    for (const std::string& candidate : {env("XDG_PICTURES_DIR"), fromUserDirsFile(home), home})
        if (!candidate.empty() && candidate[0] == '/' && files::isDirectory(candidate)) return candidate;
    return {};
}

bool available() { return handler() ? true : !picturesFolder().empty(); }

bool sharePicture(const std::string& path, std::string* where, std::string* error) {
    if (const Handler& h = handler()) return h(path, where, error);
    return desktopCopy(path, where, error);
}

void setPicturesFolder(std::string folder) { overrideFolder() = std::move(folder); }

void setHandler(Handler h) { handler() = std::move(h); }

}  // namespace eng::share
