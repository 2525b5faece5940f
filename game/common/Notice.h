// A short notice to the player: a message over everything with one button that closes it.
#pragma once
#include <string>

namespace eng {
class SceneObject;
}

namespace Common {

// Shows `message` in a plain panel under the main canvas, as its last child: "Notice/Panel/Message",
// and the button "Notice/Panel/OK" reading `button` that removes the notice. The caller passes both
// texts in the player's language. The dimmed background catches the taps meant for what lies under
// it, and Enter and Escape press OK. Returns the notice, or nullptr (logged) without a main canvas.
eng::SceneObject* Notice(const std::string& message, const std::string& button = "OK");

}  // namespace Common
