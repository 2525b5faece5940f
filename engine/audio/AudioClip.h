// Audio clips: encoded sounds (WAV or OGG) from the packed resources, addressed by path without
// extension ("Sounds/blup", "NewTracks/theme"). Decoding is the backend's business (engine/audio/Audio.h):
// the mixer decodes a clip the first time it plays it and keeps the result with the clip.
//
// Clips are shared (`std::shared_ptr<AudioClip>`) and cached by file until `clearClipCache`.
// Instancing a template copies an audio source's clip by its resource path, so clips made in memory
// are not copied. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class AudioClip {
public:
    // "<path>.wav" or "<path>.ogg" under the resources folder. A missing or unreadable file (or an
    // unsafe path) gives nullptr with a logged error naming the path.
    static std::shared_ptr<AudioClip> load(std::string_view resourcePath);
    // A clip over encoded bytes held in memory (generated sounds, tests). Not cached.
    static std::shared_ptr<AudioClip> fromMemory(std::string name, std::vector<uint8_t> bytes);

    // The file name without folders and extension: "Sounds/blup.short" is named "blup.short".
    const std::string& name() const { return name_; }
    // The resource path it was loaded from; empty for clips made in memory.
    const std::string& path() const { return path_; }
    // Length in seconds when the header tells it (WAV); 0 when unknown.
    float length() const { return length_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    // Backend-owned decoded form, tagged with the backend session that made it; a clip that failed
    // to decode is tagged with the session that tried, which does not try again.
    std::shared_ptr<void> decoded;
    uint64_t decodedSession = 0;
    uint64_t failedSession = 0;

private:
    std::string name_, path_;
    std::vector<uint8_t> bytes_;
    float length_ = 0;
};

// Drops every cached clip (and the decoded data of clips no longer used elsewhere).
void clearClipCache();
// Every cached clip (backends drop decoded data of a closed device through it).
std::vector<std::shared_ptr<AudioClip>> cachedClips();
// Seconds of sound in a RIFF/WAVE file, 0 when the bytes are not a readable WAV header.
float wavLength(const std::vector<uint8_t>& bytes);

}  // namespace eng
