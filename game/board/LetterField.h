// LetterField — the component of one answer field (template "LetterField").
//
// A field is empty, filled by a tap (`letterReference` is the letter button whose letter it
// shows, `isLast` marks the most recently filled one) or locked by a hint (no letterReference;
// clear operations leave it alone). Fields exist only for letters: spacer cells of the layout are
// LetterField objects too, but with their image off and outside the board's field list.
//
// A sideways swipe over a field clears the board once (only when the board has no delete and clear
// buttons): when the pointer has moved more than `kSwipePixels` screen pixels horizontally from the
// press point, the board controller's ClearAll runs and `isDragged` blocks further clears until the
// drag ends.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Pointer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"

class Letter;

class LetterField : public eng::Component, public eng::IDragHandler, public eng::IEndDragHandler {
    ENG_COMPONENT(LetterField)
public:
    static constexpr float kSwipePixels = 200;

    eng::CompRef<eng::Text> text;
    bool isEmpty = true;
    bool isLocked = false;
    bool isLast = false;
    bool isDragged = false;
    eng::Ref<Letter> letterReference;
    // The field's look: the image's sprite when empty and when it shows a letter (authored; none
    // keeps the image as it is). A letter placed by a hint is shown in the level colour, darkened
    // until readable on the field when the maker gives levelTextColors (see LevelColorContrast.h).
    std::shared_ptr<eng::Sprite> emptySprite;
    std::shared_ptr<eng::Sprite> filledSprite;

    void reflect(eng::FieldVisitor& f) override;

    std::string getText() const;
    void setText(const std::string& value);

    void onDrag(eng::PointerEventData& e) override;
    void onEndDrag(eng::PointerEventData& e) override;

protected:
    void start() override;
    void update() override;

private:
    void refreshLook();
    eng::Color lockedInk() const;
    int shownState_ = -1;  // 0 empty, 1 filled, 2 locked
    eng::Color textColor_;
};
