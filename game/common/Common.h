// Shared UI helpers every screen uses: templates by name, the scene's main canvas, scene changes,
// the screen ratio, button looks, the blank sprite, and the music and sound switch buttons.
//
// `Common` is a namespace that several subsystems add to, each in its own header (the error popup in
// game/storage/ErrorPopup.h, letter operations in game/board/, coins in game/rewards/...).
#pragma once
#include <memory>
#include <string_view>

#include "engine/core/SceneObject.h"

namespace eng {
class Button;
class Sprite;
class Texture;
}  // namespace eng

namespace Common {

// The packed template "~PREFABS/<name>" as a detached tree, ready to edit and instantiate
// (eng::instantiate(*tree, parent)); nullptr when there is none (a malformed one is logged).
std::unique_ptr<eng::SceneObject> LoadTemplate(std::string_view name);
// The active scene object tagged "main_canvas" (popups go under it); nullptr when the scene has none.
eng::SceneObject* getRootTransform();
// Replaces the current scene by scene `index` (0 the start menu, 1 the game board) behind a short
// fade (SceneFade: the scene is replaced once the screen is covered, a quarter of a second from
// now, and shows as the cover lifts); objects marked to survive scene loads stay.
void LoadScene(int index);
// The larger screen side over the smaller, in single precision: 1.777.. for 1080x1920 in either
// orientation. A caller testing for a tall screen compares it with 1.9 in double precision, so
// exactly 19:10 (just below 1.9 as a float) is not tall.
float CheckScreenRatio();

// Highlight toggle: a button whose image is exactly white loses (0, 0.5, 0.5) of its colour (turning
// reddish); any other colour gains it back. Twice restores white.
void ChangeColor(eng::Button* button);
// The unavailable look: plays the button's "FadeOut" clip when it has an Animation, makes it
// non-interactable, and lowers its image's alpha by 0.5 when above 0.9. Repeated calls do not stack.
void DisableButton(eng::Button* button);
// The available look: "FadeIn", interactable, alpha raised by 0.5 when at most 0.5.
void EnableButton(eng::Button* button);

// A sprite over the whole texture, pivot at the centre; over a new 1x1 texture when none is given
// (the blank placeholder picture).
std::shared_ptr<eng::Sprite> CreateSprite(std::shared_ptr<eng::Texture> texture = nullptr);

// The music and sound switch buttons of the menus: toggle the sound player's switch and show it on
// the button (half alpha when off). Nothing happens without a sound player.
void MusicClick(eng::Button* button);
void SoundsClick(eng::Button* button);

}  // namespace Common
