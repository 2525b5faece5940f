/*
 * Plays effects by name and keeps the two sound switches in step with the stored preferences.
 * start runs Initialize, which claims instance, applies stored off switches and fills soundsBag
 * from the authored clips; PlaySound finds its clips there. The click functions under Common reach
 * the player through instance and flip a switch, with SetMusic and SetSound writing preference,
 * mute and flag together.
 */
#include "game/common/MusicManager.h"

#include "engine/core/StaticState.h"
#include "engine/core/Log.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/common/Common.h"

ENG_REGISTER_COMPONENT(MusicManager);

namespace {
const bool kStaticsReset = eng::StaticState::add("MusicManager", [] { MusicManager::instance = nullptr; });
}  // namespace

namespace {
constexpr const char* kNoSounds = "There are no sounds available";
}

// Without a dot, find returns npos and substr keeps the whole name.
std::string MusicManager::soundName(const std::string& clipName) { return clipName.substr(0, clipName.find('.')); }

void MusicManager::reflect(eng::FieldVisitor& f) {
    eng::Component::reflect(f);
    // Clips are authored as resource paths; a path that does not load stays as an empty entry, so
    // the bag reports it.
    std::vector<std::string> paths;
    paths.reserve(sounds.size());
    for (const auto& c : sounds) paths.push_back(c ? c->path() : std::string());
    // Kept to tell whether the visitor changed the list; if not, the loaded clips are left alone.
    std::vector<std::string> before = paths;
    f.field("sounds", paths);
    if (paths != before) {
        std::vector<std::shared_ptr<eng::AudioClip>> loaded;
        loaded.reserve(paths.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            // A clip is reused when the same path stands at the same index; an entry that moved is
            // loaded again.
            if (i < sounds.size() && sounds[i] && sounds[i]->path() == paths[i])
                loaded.push_back(sounds[i]);
            else
                loaded.push_back(paths[i].empty() ? nullptr : eng::AudioClip::load(paths[i]));
        }
        sounds = std::move(loaded);
    }
    f.field("musicPlayer", musicPlayer);
    f.field("soundsPlayer", soundsPlayer);
    f.field("isMusic", isMusic);
    f.field("isSounds", isSounds);
}

void MusicManager::start() { Initialize(); }

void MusicManager::onDestroy() {
    // A spare player being destroyed must not clear the one in use.
    if (instance == this) instance = nullptr;
}

void MusicManager::Initialize() {
    // A spare or dying player leaves before touching instance or the preferences, and its bag is
    // not filled here.
    if (object()->destroyPending() || (instance && instance != this)) return;
    instance = this;
    if (eng::SceneObject* root = object()->sceneRoot()) root->surviveSceneLoad = true;

    // A missing key reads as 1. Only a stored 0 is acted on; otherwise the mute and isMusic keep
    // the values they had.
    if (eng::Prefs::getInt("Music", 1) == 0) {
        eng::Prefs::setInt("Music", 0);
        if (musicPlayer) musicPlayer->setMute(true);
        isMusic = false;
    }
    if (eng::Prefs::getInt("Sounds", 1) == 0) {
        eng::Prefs::setInt("Sounds", 0);
        if (soundsPlayer) soundsPlayer->setMute(true);
        isSounds = false;
    }

    soundsBag.clear();
    for (const auto& clip : sounds) {
        if (!clip) {
            eng::log::error(std::string(kNoSounds) + " (a sound clip is missing)");
            return;
        }
        std::string name = soundName(clip->name());
        // emplace keeps the first clip: after "blup.short", a "blup.long" also maps to "blup", is
        // logged and ends the build.
        if (!soundsBag.emplace(name, clip).second) {
            eng::log::error(std::string(kNoSounds) + " (the sound name \"" + name + "\" is used twice)");
            return;
        }
    }
}

void MusicManager::SetMusic(bool state) {
    eng::Prefs::setInt("Music", state ? 1 : 0);
    if (musicPlayer) musicPlayer->setMute(!state);
    isMusic = state;
}

void MusicManager::SetSound(bool state) {
    eng::Prefs::setInt("Sounds", state ? 1 : 0);
    if (soundsPlayer) soundsPlayer->setMute(!state);
    isSounds = state;
}

void MusicManager::PlaySound(const std::string& name) { PlaySound(name, 1.f); }

void MusicManager::PlaySound(const std::string& name, float volume) {
    auto it = soundsBag.find(name);
    if (it == soundsBag.end()) {
        eng::log::error("The sound \"" + name + "\" is not available");
        return;
    }
    if (soundsPlayer) soundsPlayer->playOneShot(it->second, volume);
}

void MusicManager::AddNewSounds(const std::vector<std::string>& names) {
    // Assignment replaces a clip already under that name, unlike the emplace in Initialize; one
    // that does not load is skipped.
    for (const auto& name : names)
        if (auto clip = eng::AudioClip::load("NewTracks/" + name)) soundsBag[name] = clip;
}

void MusicManager::StopAllSounds() {
    if (soundsPlayer) soundsPlayer->stop();
}

namespace {
// `on` is the state before the click, so true switches off and takes half from the picture's
// alpha, 1 to 0.5 for example; the next click adds it back.
void toggle(eng::Button* button, bool on, void (MusicManager::*set)(bool)) {
    MusicManager* player = MusicManager::instance;
    if (!player) return;
    eng::Graphic* image = button ? button->target() : nullptr;
    if (on) {
        if (image) image->color.a -= 0.5f;
        (player->*set)(false);
    } else {
        if (image) image->color.a += 0.5f;
        (player->*set)(true);
    }
}
}  // namespace

namespace Common {
void MusicClick(eng::Button* button) {
    if (MusicManager::instance) toggle(button, MusicManager::instance->isMusic, &MusicManager::SetMusic);
}
void SoundsClick(eng::Button* button) {
    if (MusicManager::instance) toggle(button, MusicManager::instance->isSounds, &MusicManager::SetSound);
}
}  // namespace Common
