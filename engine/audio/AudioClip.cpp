/*
 * Loads sound files into shared clips, keeps them in a cache keyed by the found file, and works
 * out a WAV's length from its headers. A load looks up the file, then the cache, and only then
 * reads bytes and hands them to fromMemory, which can also be called directly and does not touch
 * the cache.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <map>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/resources/Resources.h"

namespace eng {
namespace {
std::map<std::string, std::shared_ptr<AudioClip>, std::less<>>& cache() {
    static std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> c;
    return c;
}

// The top byte is widened to unsigned first, since shifting 128 or more by 24 would not fit a
// signed int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

std::string baseName(std::string_view path) {
    size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
}  // namespace

float wavLength(const std::vector<uint8_t>& b) {
    // Data without the WAV signature, such as an Ogg file, gets length 0.
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return 0;
    uint32_t byteRate = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        uint32_t size = le32(b.data() + at + 4);
        const uint8_t* body = b.data() + at + 8;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16 && at + 8 + 16 <= b.size()) {
            // Bytes per second, stored 8 bytes into the format chunk. At 176400, a data chunk of
            // 88200 bytes lasts 0.5 s.
            byteRate = le32(body + 8);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (byteRate == 0) return 0;
            // A streamed file may claim more data than it holds; count what is there.
            size_t have = std::min<size_t>(size, b.size() - (at + 8));
            return static_cast<float>(double(have) / byteRate);
        }
        // Chunks are padded to an even size: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return 0;
}

std::shared_ptr<AudioClip> AudioClip::load(std::string_view resourcePath) {
    auto file = resources::findFile(resourcePath, {".wav", ".ogg"});
    if (!file) {
        log::error("No sound at resource path \"" + std::string(resourcePath) + "\" (.wav or .ogg)");
        return nullptr;
    }
    // Keyed by the file, so switching the assets folder never hands out another game's sound.
    if (auto it = cache().find(*file); it != cache().end()) return it->second;
    std::string err;
    auto bytes = files::readBytes(*file, &err);
    if (!bytes) {
        log::error("Sound " + *file + " cannot be read: " + err);
        return nullptr;
    }
    auto clip = fromMemory(baseName(resourcePath), std::move(*bytes));
    clip->path_ = std::string(resourcePath);
    cache().emplace(*file, clip);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromMemory(std::string name, std::vector<uint8_t> bytes) {
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    // Must come before the bytes are moved away on the next line.
    clip->length_ = wavLength(bytes);
    clip->bytes_ = std::move(bytes);
    return clip;
}

// Clips are shared, so those still held elsewhere live on; a later load reads the file again.
void clearClipCache() { cache().clear(); }

std::vector<std::shared_ptr<AudioClip>> cachedClips() {
    std::vector<std::shared_ptr<AudioClip>> out;
    for (auto& [k, v] : cache()) out.push_back(v);
    return out;
}

}  // namespace eng
