// The board's sound effects, played by name through the sound player (MusicManager::instance).
// Without a sound player (a board opened on its own, in tests) nothing plays.
#pragma once
#include <string_view>

namespace BoardSound {
void Play(std::string_view name);
void Play(std::string_view name, float volume);
// Cuts the sound effects now playing.
void StopAll();
}  // namespace BoardSound
