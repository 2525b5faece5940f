/*
 * Turns a source's fields into calls on the current audio backend. Voices are held only as backend
 * ids, with 0 standing for no main voice, so a finished sound is noticed by asking the backend.
 * Enabling only notes that the clip should start; the next update() pushes changed levels, starts
 * the clip and then forgets finished voices.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/Registry.h"

namespace eng {

ENG_REGISTER_COMPONENT(AudioSource);

void AudioSource::reflect(FieldVisitor& f) {
    Component::reflect(f);
    std::string path = clip ? clip->path() : std::string();
    std::string before = path;
    f.field("clip", path);
    // Loads only when the visitor changed the path, so a pass that merely reads the fields keeps
    // the clip, even one made in memory, whose path is empty.
    if (path != before) clip = path.empty() ? nullptr : AudioClip::load(path);
    f.field("volume", volume);
    f.field("mute", mute);
    f.field("loop", loop);
    f.field("playOnAwake", playOnAwake);
}

// Volume 0.8 at scale 0.5 gives 0.4; at scale 2 the product 1.6 is cut to 1.
float AudioSource::clamped(float scale) const { return std::clamp(volume * scale, 0.f, 1.f); }

void AudioSource::play() {
    // Drops a pending awake start, which would otherwise restart the clip at the next update().
    pendingAwakePlay_ = false;
    auto& b = audio::backend();
    if (main_) b.stop(main_);
    main_ = 0;
    if (!clip) return;
    audio::PlayRequest r;
    r.clip = clip.get();
    r.volume = clamped(1);
    r.loop = loop;
    r.muted = mute;
    main_ = b.play(r);
    appliedVolume_ = volume;
    appliedMute_ = mute;
}

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c) {
        log::warning("AudioSource on " + (object() ? object()->path() : std::string("?")) + ": one-shot without a clip");
        return;
    }
    applyLevels();
    audio::PlayRequest r;
    r.clip = c.get();
    r.volume = clamped(volumeScale);
    r.muted = mute;
    r.oneShot = true;
    if (audio::VoiceId v = audio::backend().play(r)) {
        // The scale stays with the voice so that applyLevels() can work out its level again when
        // `volume` changes.
        oneShots_.emplace_back(v, volumeScale);
        // Finished one-shots are forgotten here as well as in update(), so a source that plays from
        // an inactive object does not collect them.
        if (oneShots_.size() > 64)
            std::erase_if(oneShots_, [](auto& s) { return !audio::backend().isPlaying(s.first); });
    }
}

void AudioSource::stop() {
    pendingAwakePlay_ = false;
    auto& b = audio::backend();
    if (main_) b.stop(main_);
    main_ = 0;
    for (auto& [v, s] : oneShots_) b.stop(v);
    oneShots_.clear();
}

bool AudioSource::isPlaying() const { return main_ && audio::backend().isPlaying(main_); }

bool AudioSource::anyPlaying() const {
    if (isPlaying()) return true;
    for (auto& [v, s] : oneShots_)
        if (audio::backend().isPlaying(v)) return true;
    return false;
}

void AudioSource::setVolume(float v) {
    volume = v;
    applyLevels();
}

void AudioSource::setMute(bool m) {
    mute = m;
    applyLevels();
}

void AudioSource::applyLevels() {
    // Compares with the levels last sent, so direct field writes are caught too and unchanged ones
    // cost no backend calls.
    if (appliedVolume_ == volume && appliedMute_ == mute) return;
    appliedVolume_ = volume;
    appliedMute_ = mute;
    auto& b = audio::backend();
    if (main_) b.setVolume(main_, clamped(1), mute);
    for (auto& [v, s] : oneShots_) b.setVolume(v, clamped(s), mute);
}

// The clip is tested now: one assigned after enabling does not start by itself.
void AudioSource::onEnable() { pendingAwakePlay_ = playOnAwake && clip; }

void AudioSource::onDisable() { stop(); }

void AudioSource::update() {
    applyLevels();
    if (pendingAwakePlay_) play();
    std::erase_if(oneShots_, [](auto& s) { return !audio::backend().isPlaying(s.first); });
    if (main_ && !audio::backend().isPlaying(main_)) main_ = 0;
}

}  // namespace eng
