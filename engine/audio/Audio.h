// The sound output: one backend at a time, chosen by the application at start-up.
//
//   - the mixer (SDL_mixer on the audio device): `useMixerBackend()`; when the device cannot be
//     opened it logs a warning, falls back to the recording backend and returns false;
//   - the recorder (headless runs and tests): `useRecordingBackend()`; plays nothing and keeps every
//     play as a `PlayRecord`, drained with `takeRecorded()`. It is the backend until one is chosen.
//
// Audio sources (engine/audio/AudioSource.h) are the usual callers; the backend API is for them and
// for tools. Volumes are 0..1. A voice is one playing clip; its id stays unique for the process.
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class AudioClip;

namespace audio {

using VoiceId = uint64_t;  // 0: no voice

struct PlayRequest {
    AudioClip* clip = nullptr;
    float volume = 1;
    bool loop = false;
    bool muted = false;   // plays silently (the voice runs, so unmuting later makes it heard)
    bool oneShot = false;
};

// One play as the recorder kept it.
struct PlayRecord {
    std::string clip;  // the clip's name
    float volume = 1;
    bool muted = false;
    bool loop = false;
    bool oneShot = false;
    double time = 0;   // real seconds since start-up when it began
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    // Starts a voice; 0 when nothing could be started (the reason is logged).
    virtual VoiceId play(const PlayRequest& request) = 0;
    virtual void setVolume(VoiceId voice, float volume, bool muted) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual bool isPlaying(VoiceId voice) const = 0;
    virtual void stopAll() = 0;
};

Backend& backend();
// A fresh voice id (backends share one sequence, so an id never names a voice of another backend).
VoiceId newVoiceId();
void useRecordingBackend();
bool useMixerBackend();
bool usingMixer();
// Stops every voice and closes the device (application shutdown); the recorder is the backend then.
void shutdown();

// Plays kept by the recorder since the last call, oldest first. The recorder keeps at most
// kRecordLimit plays (the oldest go first) so a long run that nobody drains stays small.
std::vector<PlayRecord> takeRecorded();
// The same as [{"name": ..., "volume": ..., "muted": ..., "loop": ..., "oneShot": ...}, ...] for the
// automation driver.
nlohmann::json takeRecordedJson();
constexpr size_t kRecordLimit = 4096;

}  // namespace audio
}  // namespace eng
