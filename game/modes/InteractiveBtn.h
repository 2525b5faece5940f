// InteractiveBtn — the mode button placed on the picture frame (template "InteractiveBtn") when the
// board has no room for the pixelate or aim button of its own: with `removeCleaningButtons`, and on
// choose-an-answer levels.
//
// When created it takes its own image, shows `pixelateSprite` on a level whose picture mode
// (LevelManager::initialType) is Pixel and `aimSprite` on a Planks one, and tints the image with the
// level colour (UIManager::levelColor, set by the board before the modes start).
//
// PlaceOnFrame is the placement both modes share: the template instantiated under the child "border"
// of the object tagged "task"; when any of these is missing, the picture itself becomes the button
// (it then takes pointer hits) and the log says "Error. Using task image as button.".
#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

class InteractiveBtn : public eng::Component {
    ENG_COMPONENT(InteractiveBtn)
public:
    std::shared_ptr<eng::Sprite> pixelateSprite;
    std::shared_ptr<eng::Sprite> aimSprite;
    eng::CompRef<eng::Image> image;

    void reflect(eng::FieldVisitor& f) override;

    static constexpr const char* kPictureAsButton = "Error. Using task image as button.";

    // The button the mode sells its hint with, placed as described above; `onFrame` tells which it is
    // (true: the frame button, false: the picture). Never null while `picture` lives.
    static eng::Button* PlaceOnFrame(eng::Image& picture, bool& onFrame);

protected:
    void awake() override;
};
