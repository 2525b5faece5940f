/*
 * Opens fonts on demand per path and pixel size and keeps a bounded number open. A growing counter
 * stamps an entry whenever it is asked for, and the lowest stamp marks the one to close. Paths
 * that failed are remembered, so they are neither opened nor logged again.
 */
#include "engine/render/Font.h"

#include <SDL_ttf.h>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace eng {

namespace {
std::string& defaultFontStorage() {
    static std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return path;
}
}  // namespace

const std::string& defaultFontPath() { return defaultFontStorage(); }
void setDefaultFontPath(std::string path) { defaultFontStorage() = std::move(path); }

FontCache::FontCache() {
    // TTF_Init counts its callers, so every cache may hold its own reference.
    initialised_ = TTF_Init() == 0;
    if (!initialised_) log::error(std::string("cannot initialise the font library: ") + TTF_GetError());
}

FontCache::~FontCache() {
    // Fonts must be closed before TTF_Quit shuts the library down.
    for (auto& [key, open] : fonts_) TTF_CloseFont(open.font);
    if (initialised_) TTF_Quit();
}

TTF_Font* FontCache::get(const std::string& requested, int size) {
    if (size < 1 || !initialised_) return nullptr;
    const std::string& path = requested.empty() ? defaultFontPath() : requested;
    // The key holds the resolved path, so an empty request and one naming the default font share
    // an entry.
    auto key = std::make_pair(path, size);
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        it->second.lastUse = ++uses_;
        return it->second.font;
    }
    // Failures are kept by path alone: one failed size also refuses other sizes that are not
    // already open.
    if (failed_.count(path)) return nullptr;
    // SDL_ttf opens the path as it is: a FIFO there would block the frame until someone writes.
    if (!files::isFile(path)) {
        log::error("cannot open font '" + path + "': not a regular file");
        failed_.insert(path);
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    if (!font) {
        log::error("cannot open font '" + path + "': " + TTF_GetError());
        failed_.insert(path);
        return nullptr;
    }
    // Room is made after the new font has opened, so a failed open does not cost a cached one.
    while (fonts_.size() >= kMaxOpen) {
        auto oldest = fonts_.begin();
        for (auto it = fonts_.begin(); it != fonts_.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        TTF_CloseFont(oldest->second.font);
        fonts_.erase(oldest);
    }
    fonts_.emplace(std::move(key), Open{font, ++uses_});
    return font;
}

}  // namespace eng
