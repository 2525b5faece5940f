// MusicManager — the sound player: a music source and a sound-effects source, the two on/off
// switches kept in the preferences store ("Music", "Sounds": 1 on, 0 off, on when absent), and
// short sounds played by name.
//
// A sound's name is its clip's name up to the first "." ("blup.short" plays as "blup"). The bag is
// built before the first frame from `sounds`, in order; a duplicate name or a missing clip logs
// "There are no sounds available" and leaves the sounds after it out.
//
// One player is in use at a time (`instance`). It lives on the game data's object in the start menu,
// so it survives scene changes and a reloaded start menu's copy goes with that menu's duplicate game
// data; a further player created while one is live stays silent and unused.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

class MusicManager : public eng::Component {
    ENG_COMPONENT(MusicManager)
public:
    // Authored: the effect clips (as resource paths "Sounds/blup"), the two sources, the switches.
    std::vector<std::shared_ptr<eng::AudioClip>> sounds;
    eng::CompRef<eng::AudioSource> musicPlayer;
    eng::CompRef<eng::AudioSource> soundsPlayer;
    bool isMusic = true;
    bool isSounds = true;
    std::map<std::string, std::shared_ptr<eng::AudioClip>> soundsBag;

    static inline MusicManager* instance = nullptr;

    void reflect(eng::FieldVisitor& f) override;

    // Takes over as `instance`, applies the stored switches (muting from the first frame) and builds
    // the bag. Runs before the first frame.
    void Initialize();
    void SetMusic(bool state);
    void SetSound(bool state);
    // One-shot of the named effect on the effects source (volume 0..1). A name not in the bag plays
    // nothing and is logged.
    void PlaySound(const std::string& name);
    void PlaySound(const std::string& name, float volume);
    // Adds the clips "NewTracks/<name>" of the packed resources under their names.
    void AddNewSounds(const std::vector<std::string>& names);
    // Cuts every effect now playing.
    void StopAllSounds();

    // The bag name of a clip name: up to the first ".".
    static std::string soundName(const std::string& clipName);

protected:
    void start() override;
    void onDestroy() override;
};
