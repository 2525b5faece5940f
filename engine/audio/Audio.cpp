/*
 * Routes sound output through one current backend, which is either a built-in recorder or a mixer
 * opened on demand. All state sits in one function-local object: the recorder lives as long as it
 * does, the mixer may come and go, and a plain pointer names the one in use. Switching moves that
 * pointer, and plays kept by the recorder stay until they are taken.
 */
#include "engine/audio/Audio.h"

#include <deque>
#include <limits>
#include <memory>
#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng::audio {

// Defined in MixerBackend.cpp: the SDL_mixer backend, or nullptr with `error` set.
std::unique_ptr<Backend> openMixerBackend(std::string& error);

namespace {

// Keeps plays instead of making sound. A voice "plays" for its clip's length (WAV headers tell it;
// clips of unknown length end at once) or, looping, until stopped.
class RecordingBackend final : public Backend {
public:
    const char* name() const override { return "recording"; }

    VoiceId play(const PlayRequest& r) override {
        if (!r.clip) return 0;
        PlayRecord rec;
        rec.clip = r.clip->name();
        rec.volume = r.volume;
        rec.muted = r.muted;
        rec.loop = r.loop;
        rec.oneShot = r.oneShot;
        rec.time = Time::realtimeSinceStartup;
        records_.push_back(std::move(rec));
        while (records_.size() > kRecordLimit) records_.pop_front();
        VoiceId id = newVoiceId();
        // A looping voice ends at infinity, so it stays until it is stopped; a clip of length 0 is
        // over at once.
        double end = r.loop ? std::numeric_limits<double>::infinity() : Time::realtimeSinceStartup + r.clip->length();
        voices_[id] = end;
        prune();
        return id;
    }
    // Nothing sounds, so there is nothing to adjust; a record keeps the volume the play started
    // with.
    void setVolume(VoiceId, float, bool) override {}
    void stop(VoiceId v) override { voices_.erase(v); }
    bool isPlaying(VoiceId v) const override {
        auto it = voices_.find(v);
        // The time is checked as well because an ended voice stays in the map until it is pruned
        // or stopped.
        return it != voices_.end() && Time::realtimeSinceStartup < it->second;
    }
    void stopAll() override { voices_.clear(); }

    std::vector<PlayRecord> take() {
        std::vector<PlayRecord> out(std::make_move_iterator(records_.begin()), std::make_move_iterator(records_.end()));
        records_.clear();
        return out;
    }

private:
    // Runs on every play but sweeps only once 256 voices are held, which spares short runs the
    // scan.
    void prune() {
        if (voices_.size() < 256) return;
        std::erase_if(voices_, [](auto& kv) { return Time::realtimeSinceStartup >= kv.second; });
    }
    std::deque<PlayRecord> records_;
    std::unordered_map<VoiceId, double> voices_;
};

struct State {
    RecordingBackend recorder;
    std::unique_ptr<Backend> mixer;
    Backend* current = &recorder;
};
State& state() {
    static State s;
    return s;
}

void closeMixer() {
    State& s = state();
    // Points away from the mixer before it is destroyed, so current never dangles.
    s.current = &s.recorder;
    if (s.mixer) {
        s.mixer->stopAll();
        s.mixer.reset();
    }
}
}  // namespace

Backend& backend() { return *state().current; }

VoiceId newVoiceId() {
    // The first id handed out is 1, which keeps 0 free to mean no voice.
    static VoiceId last = 0;
    return ++last;
}

void useRecordingBackend() {
    closeMixer();
    state().recorder.stopAll();
}

bool useMixerBackend() {
    State& s = state();
    // A mixer that is already open is reused, so repeated calls do not open the device again.
    if (s.mixer) {
        s.current = s.mixer.get();
        return true;
    }
    std::string error;
    s.mixer = openMixerBackend(error);
    if (!s.mixer) {
        log::warning("No sound device (" + error + "); sounds are recorded instead of played");
        s.current = &s.recorder;
        return false;
    }
    s.current = s.mixer.get();
    return true;
}

bool usingMixer() { return state().mixer && state().current == state().mixer.get(); }

void shutdown() {
    closeMixer();
    state().recorder.stopAll();
}

std::vector<PlayRecord> takeRecorded() { return state().recorder.take(); }

nlohmann::json takeRecordedJson() {
    nlohmann::json out = nlohmann::json::array();
    for (auto& r : takeRecorded())
        out.push_back({{"name", r.clip}, {"volume", r.volume}, {"muted", r.muted}, {"loop", r.loop}, {"oneShot", r.oneShot}});
    return out;
}

}  // namespace eng::audio
