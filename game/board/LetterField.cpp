/*
 * Shows the state of one answer field and turns a long sideways drag into clearing the board.
 * Other code sets the flags isEmpty and isLocked directly; the field notices the change at its
 * next update and only then swaps sprite and text colour. The drag handlers share isDragged, which
 * limits a drag to one clear.
 */
#include "game/board/LetterField.h"

#include <cmath>

#include "engine/core/Contrast.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/resources/Registry.h"
#include "game/board/UIManager.h"
#include "game/data/GameData.h"
#include "game/data/LevelColors.h"

ENG_REGISTER_COMPONENT(LetterField);

void LetterField::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("text", text);
    f.field("isEmpty", isEmpty);
    f.field("isLocked", isLocked);
    f.field("isLast", isLast);
    f.field("emptySprite", emptySprite);
    f.field("filledSprite", filledSprite);
}

void LetterField::start() {
    // The authored colour must be read before the first refreshLook, which may overwrite it; later
    // looks take their normal colour and their alpha from this copy.
    if (auto* t = text.get()) textColor_ = t->color;
    refreshLook();
}

void LetterField::update() { refreshLook(); }

void LetterField::refreshLook() {
    // Empty wins over locked, so a field must have isEmpty cleared before its lock shows.
    const int state = isEmpty ? 0 : isLocked ? 2 : 1;
    if (state == shownState_) return;
    shownState_ = state;
    if (auto* img = getComponent<eng::Image>()) {
        const auto& sprite = state == 0 ? emptySprite : filledSprite;
        if (sprite) img->sprite = sprite;
    }
    if (auto* t = text.get()) {
        eng::Color c = state == 2 ? lockedInk() : textColor_;
        // Only the hue changes with the state; the alpha stays the authored one.
        c.a = textColor_.a;
        t->color = c;
    }
}

eng::Color LetterField::lockedInk() const {
    const GameData* dm = GameData::Instance;
    if (!dm || dm->levelTextColors.empty()) return UIManager::levelColor;
    // The paper is what the field's picture shows at its centre, tinted by the image.
    eng::Color paper = eng::Color::white();
    if (auto* img = getComponent<eng::Image>()) {
        paper = img->color;
        if (img->sprite && img->sprite->texture()) {
            const eng::Vec2 centre = img->sprite->rect().center();
            // The centre of the sprite's rectangle within its texture stands for the whole field,
            // multiplied by the image's tint as when drawn.
            paper = paper * img->sprite->texture()->getPixel(static_cast<int>(centre.x), static_cast<int>(centre.y));
        }
    }
    // A translucent field is first laid over white, so the contrast is measured against an opaque
    // colour.
    return eng::shadeToContrast(UIManager::levelColor, eng::composite(paper, eng::Color::white()),
                                LevelColors::kMinimumContrast);
}

std::string LetterField::getText() const {
    auto* t = text.get();
    return t ? t->text : std::string();
}

void LetterField::setText(const std::string& value) {
    if (auto* t = text.get()) t->text = value;
}

void LetterField::onDrag(eng::PointerEventData& e) {
    const GameData* dm = GameData::Instance;
    if (!dm || !dm->removeCleaningButtons || isDragged) return;
    // The distance is taken from the press point, not from the last event, so a slow drag counts
    // too: from x 500, both 299 and 701 trigger it, 300 does not.
    if (std::fabs(e.position.x - e.pressPosition.x) <= kSwipePixels) return;
    if (auto* board = eng::World::get().findObjectOfType<UIManager>()) board->ClearAll();
    isDragged = true;
}

void LetterField::onEndDrag(eng::PointerEventData&) { isDragged = false; }
