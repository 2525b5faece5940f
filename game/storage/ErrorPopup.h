// The error popup of start-up and content failures: a message with Retry and Close.
#pragma once
#include <string>

namespace eng {
class SceneObject;
}

namespace Common {

// Shows the packed template "ErrorPopup" under the main canvas with `message` in "Canvas/Message".
// Retry ("Canvas/Retry") restarts the game data (GameData::Reload, which the start-up provides: nothing while a start-up is
// still running; otherwise the start menu is reloaded, which also removes the popup). Close
// ("Canvas/Close") quits the application with exit code 0. Returns the popup, or nullptr (logged)
// when the template or the main canvas is missing.
eng::SceneObject* ErrorPopup(const std::string& message);

}  // namespace Common
