// The SDL_mixer backend: every clip is decoded once into a chunk and played on a mixer channel.
#include <SDL.h>
#include <SDL_mixer.h>
#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace eng::audio {
namespace {

constexpr int kStartChannels = 32;
constexpr int kMaxChannels = 128;
uint64_t gSession = 0;  // decoded chunks belong to one opening of the device

class MixerBackend final : public Backend {
public:
    explicit MixerBackend(uint64_t session) : session_(session), channelVoice_(kStartChannels, 0) {}
    ~MixerBackend() override {
        Mix_HaltChannel(-1);
        // Chunks must go before the device closes.
        for (auto& clip : cachedClips())
            if (clip->decodedSession == session_) {
                clip->decoded.reset();
                clip->decodedSession = 0;
            }
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* name() const override { return "mixer"; }

    VoiceId play(const PlayRequest& r) override {
        if (!r.clip) return 0;
        Mix_Chunk* chunk = decode(*r.clip);
        if (!chunk) return 0;
        int ch = Mix_PlayChannel(-1, chunk, r.loop ? -1 : 0);
        if (ch < 0 && channels() < kMaxChannels) {
            // Every channel busy: overlapping one-shots are normal, so make room.
            int n = std::min(kMaxChannels, channels() * 2);
            Mix_AllocateChannels(n);
            channelVoice_.resize(n, 0);
            ch = Mix_PlayChannel(-1, chunk, r.loop ? -1 : 0);
        }
        if (ch < 0) {
            log::warning("Sound \"" + r.clip->name() + "\" dropped: " + Mix_GetError());
            return 0;
        }
        Mix_Volume(ch, toMixer(r.volume, r.muted));
        VoiceId id = newVoiceId();
        channelVoice_[ch] = id;
        voices_[id] = ch;
        if (voices_.size() > 512) pruneVoices();
        return id;
    }

    void setVolume(VoiceId v, float volume, bool muted) override {
        if (int ch = channelOf(v); ch >= 0) Mix_Volume(ch, toMixer(volume, muted));
    }
    void stop(VoiceId v) override {
        if (int ch = channelOf(v); ch >= 0) Mix_HaltChannel(ch);
        voices_.erase(v);
    }
    bool isPlaying(VoiceId v) const override {
        int ch = channelOf(v);
        return ch >= 0 && Mix_Playing(ch);
    }
    void stopAll() override {
        Mix_HaltChannel(-1);
        voices_.clear();
    }

private:
    static int toMixer(float volume, bool muted) {
        return muted ? 0 : static_cast<int>(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f);
    }
    int channels() const { return static_cast<int>(channelVoice_.size()); }
    // The channel still playing this voice, or -1 (a finished voice's channel may play another).
    int channelOf(VoiceId v) const {
        auto it = voices_.find(v);
        if (it == voices_.end()) return -1;
        int ch = it->second;
        return (ch >= 0 && ch < channels() && channelVoice_[ch] == v) ? ch : -1;
    }
    void pruneVoices() {
        std::erase_if(voices_, [&](auto& kv) { return channelVoice_[kv.second] != kv.first || !Mix_Playing(kv.second); });
    }
    Mix_Chunk* decode(AudioClip& clip) {
        if (clip.decoded && clip.decodedSession == session_) return static_cast<Mix_Chunk*>(clip.decoded.get());
        // Once is enough to learn that: every play would log again and try again.
        if (clip.failedSession == session_) return nullptr;
        const auto& bytes = clip.bytes();
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        // The stream is closed here: SDL_mixer leaves it open on some of its failures.
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!chunk) {
            log::error("Sound \"" + clip.name() + "\" cannot be decoded: " + Mix_GetError());
            clip.failedSession = session_;
            return nullptr;
        }
        clip.decoded = std::shared_ptr<void>(chunk, [](void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });
        clip.decodedSession = session_;
        return chunk;
    }

    uint64_t session_;
    std::vector<VoiceId> channelVoice_;
    std::unordered_map<VoiceId, int> voices_;
};

#if defined(__EMSCRIPTEN__)
// The browser's audio has no ALSA below it.
struct AlsaQuiet {};
#else
// While the device is looked for, ALSA writes every failed probe of a machine without a sound card
// to stderr itself (a dozen "ALSA lib ..." lines). The reason also reaches SDL's error text, which
// the caller logs once, so ALSA's own lines are silenced for the opening and let through again after.
// SDL loads ALSA at run time; loading the same library here first lets its handler be set.
void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

class AlsaQuiet {
public:
    AlsaQuiet() {
        lib_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (lib_) set_ = reinterpret_cast<SetHandler>(dlsym(lib_, "snd_lib_error_set_handler"));
        if (set_) set_(&quietAlsaError);
    }
    ~AlsaQuiet() {
        if (set_) set_(nullptr);  // ALSA's default handler
        if (lib_) dlclose(lib_);
    }
    AlsaQuiet(const AlsaQuiet&) = delete;
    AlsaQuiet& operator=(const AlsaQuiet&) = delete;

private:
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    void* lib_ = nullptr;
    SetHandler set_ = nullptr;
};
#endif

}  // namespace

std::unique_ptr<Backend> openMixerBackend(std::string& error) {
    [[maybe_unused]] AlsaQuiet quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);  // WAV needs no decoder library; OGG clips fail to decode without it
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kStartChannels);
    return std::make_unique<MixerBackend>(++gSession);
}

}  // namespace eng::audio
