// Common::Share — the screenshot the board takes when the player asks to share (the hints popup's
// share button), and its hand-over to the player.
//
// A waiting task, started by the board with its input paused (UIManager::CheckForSharing through
// BoardModes::share): after 0.1 s of real time, so the closed popup is off the screen, it deletes
// the last screenshot (named by the preference "scr", default "defaultScreen.png", in the persistent
// data folder), captures the screen to "screen" + the local time in ticks + ".png" there and stores
// that name under "scr": one screenshot stays on the device. The picture then goes to the player
// (engine/services/Share.h: on a desktop a copy in the pictures folder, which a short toast names).
// After 0.6 s more the board takes input again, whatever happened.
//
// This unit installs the share on the board at start-up, with the platform's availability, so the
// share button appears only where the hand-over works.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Task.h"

namespace Common {

inline constexpr const char* kScreenshotKey = "scr";
inline constexpr const char* kDefaultScreenshot = "defaultScreen.png";
inline constexpr const char* kShareToastTemplate = "ShareToast";

eng::Task Share();
// "screen" + `ticks` in decimal + ".png".
std::string ScreenshotName(int64_t ticks);

}  // namespace Common
