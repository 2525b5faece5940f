/*
 * Passes each request to the sound player, looked up anew at every call, and drops it when there
 * is none.
 */
#include "game/board/BoardSound.h"

#include <string>

#include "game/common/MusicManager.h"

namespace BoardSound {

void Play(std::string_view name) {
    if (auto* m = MusicManager::instance) m->PlaySound(std::string(name));
}

void Play(std::string_view name, float volume) {
    if (auto* m = MusicManager::instance) m->PlaySound(std::string(name), volume);
}

void StopAll() {
    if (auto* m = MusicManager::instance) m->StopAllSounds();
}

}  // namespace BoardSound
