// A short notice to the player: a message over everything with one button that closes it.
#pragma once
#include <string>

namespace eng {
class SceneObject;
}

namespace Common {

// Shows `message` in a plain panel under the main canvas, as its last child: "Notice/Panel/Message",
// and the button "Notice/Panel/OK" that removes the notice. The dimmed background catches the taps
// meant for what lies under it. Returns the notice, or nullptr (logged) without a main canvas.
eng::SceneObject* Notice(const std::string& message);

}  // namespace Common
