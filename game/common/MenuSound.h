// The menus' sound effects, played by name through the sound player (MusicManager::instance).
// Without a sound player (a menu opened on its own, in tests) nothing plays.
#pragma once
#include <string>

#include "game/common/MusicManager.h"

namespace MenuSound {
inline void Play(const std::string& name) {
    if (MusicManager::instance) MusicManager::instance->PlaySound(name);
}
inline void Play(const std::string& name, float volume) {
    if (MusicManager::instance) MusicManager::instance->PlaySound(name, volume);
}
}  // namespace MenuSound
