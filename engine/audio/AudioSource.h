// AudioSource: plays clips on the current audio backend (engine/audio/Audio.h).
//
// A source has one main voice (`play`: its `clip`, looping when `loop`) and any number of
// overlapping one-shots (`playOneShot`). `volume` (0..1) scales both; a one-shot's own scale
// multiplies it. `mute` silences every voice of the source without stopping it, so unmuting a
// looping music source makes it heard where it is; the recorder keeps muted plays as muted.
// `stop` cuts the main voice and every one-shot. Changing `volume` or `mute` (fields or setters)
// applies to the voices playing; the fields are applied at the latest in the next update.
//
// `playOnAwake`: the clip starts at the first update after each enabling (after every
// before-first-frame call of that frame, so a mute set in another component's start() applies to
// the first sound). Disabling or destroying the source stops its voices.
//
// Authored: { "type": "AudioSource", "clip": "Sounds/theme", "volume": 0.8, "loop": true }
// (`clip` is a resource path, see AudioClip::load).
#pragma once
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace eng {

class AudioSource : public Component {
    ENG_COMPONENT(AudioSource)
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    bool mute = false;
    bool loop = false;
    bool playOnAwake = true;

    void reflect(FieldVisitor& f) override;

    // Starts `clip` on the main voice from its beginning (a voice already playing stops first).
    // No clip: nothing happens.
    void play();
    // Plays `c` once on top of whatever plays, at `volumeScale` × `volume`. Null: logged, nothing.
    void playOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1);
    void stop();
    // The main voice is playing (one-shots not counted).
    bool isPlaying() const;
    // The main voice or some one-shot is playing.
    bool anyPlaying() const;
    void setVolume(float v);
    void setMute(bool m);

protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void applyLevels();
    float clamped(float scale) const;

    audio::VoiceId main_ = 0;
    std::vector<std::pair<audio::VoiceId, float>> oneShots_;  // voice, its own scale
    float appliedVolume_ = 1;
    bool appliedMute_ = false;
    bool pendingAwakePlay_ = false;
};

}  // namespace eng
