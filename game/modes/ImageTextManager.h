// ImageTextManager — the text clue of the board: a component on the task picture's object.
//
// `textArea` is the clue's box, authored hidden inside the picture's frame along its lower edge, and
// `text` its label. A text-clue level shows it with the level's clue (OnStart); the choose-an-answer
// mode shows its clue in the same box (ShowClue). While the clue shares the frame with the picture,
// the picture's lower edge moves up by `pictureInset` canvas units, so the clue covers none of it.
// With the `onlyText` setting (and the choice mode's `withoutImage`) the box takes the whole frame
// instead (Enlarge) and its label may grow to kEnlargedTextSize.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

class ImageTextManager : public eng::Component {
    ENG_COMPONENT(ImageTextManager)
public:
    // Authored.
    eng::Ref<eng::SceneObject> textArea;
    eng::CompRef<eng::Text> text;
    float pictureInset = 0;

    // How far the enlarged box grows and moves up, in canvas units (the sizes were laid out on a
    // 720×1280 canvas; ours is 1080×1920). The bottom edge stays where it was.
    static constexpr float kCanvasScale = 1.5f;
    static constexpr float kEnlargeHeight = 475 * kCanvasScale;
    static constexpr float kEnlargeRaise = 237 * kCanvasScale;
    static constexpr int kEnlargedTextSize = static_cast<int>(80 * kCanvasScale);

    void reflect(eng::FieldVisitor& f) override;

    // A text-clue level: shows LevelManager::imageText (nothing when it is empty), enlarged when
    // `onlyText` is on.
    void OnStart();
    // Shows the box with `clue`. Showing it again changes only the text.
    void ShowClue(const std::string& clue);
    // Lets the box take the picture's place (once; later calls do nothing).
    void Enlarge();
    bool enlarged() const { return enlarged_; }

private:
    bool enlarged_ = false;
    bool pictureMoved_ = false;
};
