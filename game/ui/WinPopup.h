// WinPopup — the full level-complete popup of the game board (an authored, initially inactive
// popup, activated by the board when a level is solved): the right answer, the coins won, the
// solved picture, the character, and a celebration — fireworks in cycles while the level stays
// paused when coins were won, rain when none were — with optional extra buttons (double the coins,
// read the picture's description) created beside the continue button.
//
// The popup's animator has the flags "winPopup1" (a level with a picture) and "winPopup2" (a level
// shown without one, which also takes the `scaledCanvas` frame); its own image takes the level's
// colour. The continue button stops the sound effects and moves on (Common::OnLevelComplete), once.
// When the double-coins button pays (MultiplyCoinsButton::OnRewardMultiplied) `cost` shows the
// reward paid in all.
//
// Common::SpawnResourcesObject — the delayed creation of a packed template, with a sound — is
// declared here too; the extras of the popup and other screens use it.
#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/LocalizationData.h"

namespace eng {
class Sprite;
}

class WinPopup : public eng::Component {
    ENG_COMPONENT(WinPopup)
public:
    // Authored.
    eng::CompRef<eng::Image> image;            // where the solved picture is shown
    std::shared_ptr<eng::Sprite> loseman;      // the character when no coins were won
    std::shared_ptr<eng::Sprite> scaledCanvas; // the frame of levels shown without a picture
    eng::CompRef<eng::Button> continueButton;  // its parent holds the extra buttons
    eng::CompRef<eng::Text> answer;
    eng::CompRef<eng::Text> cost;
    eng::Ref<eng::SceneObject> mainTransform;  // parent of the rain
    eng::CompRef<eng::Image> wincanvas;        // the picture frame
    eng::Ref<eng::SceneObject> fireworksCanvas;  // its children are the places fireworks go off, in order
    // Loaded when the popup is created: "~PREFABS/Firework".
    std::unique_ptr<eng::SceneObject> firework;

    static constexpr const char* kNoCharacter = "Character not founded";

    void reflect(eng::FieldVisitor& f) override;

    // Fills the popup: character, extras, animation, picture, colour, texts, continue, coin counter.
    void Initialize();
    // Fireworks in cycles: `delay` seconds, then one per place `shortDelay` seconds apart, again
    // while the level stays paused.
    eng::Task SpawnFireWorks(float delay, float shortDelay);
    // One firework under `parent`: half size, a random colour on every particle system, the sound
    // "firework", gone after 2 seconds.
    void Fire(eng::SceneObject* parent);

    // The coins won as the popup shows them: "+30", "0", "-10".
    static std::string CostText(int coins);
    // The level's answer as the popup shows it (upper case).
    static std::string AnswerText(const std::string& answer);
    // True for a level shown without a picture with the current settings (`type` its own mode).
    static bool IsWithoutPicture(GameType type);
    // Moves on to the next level (stop the effects, Common::OnLevelComplete) the first time only.
    static void Continue(eng::Button* button);

private:
    // The four pictures of the level just solved (template "FourPicsWinpopup") over `image`.
    void ShowFourPictures();

protected:
    void awake() override;
    void start() override;
};

namespace Common {
// Waiting task: loads the packed template at `path` (a full resource path, "~PREFABS/RainDrop"),
// waits `delay` seconds, plays `sound` once at volume 0.6 (nothing when empty) and creates the
// template under `parent`. A path without a template creates nothing, silently. The caller starts
// it on its own component.
eng::Task SpawnResourcesObject(std::string path, float delay, std::string sound, eng::Ref<eng::SceneObject> parent);
}  // namespace Common
