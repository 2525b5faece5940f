#include "game/modes/ImageTextManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Image.h"
#include "game/board/BoardModes.h"
#include "game/board/LevelManager.h"
#include "game/board/UIManager.h"
#include "game/data/GameData.h"

ENG_REGISTER_COMPONENT(ImageTextManager);

void ImageTextManager::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("textArea", textArea);
    f.field("text", text);
    f.field("pictureInset", pictureInset);
}

void ImageTextManager::OnStart() {
    const GameData* dm = GameData::Instance;
    if (dm && dm->onlyText) Enlarge();
    // An empty box would read as a clue that failed to load; the content tool warns about such levels.
    if (LevelManager::imageText.empty()) return;
    ShowClue(LevelManager::imageText);
}

void ImageTextManager::ShowClue(const std::string& clue) {
    if (!textArea) return;
    textArea->setActive(true);
    if (eng::Text* t = text.get()) t->text = clue;
    if (enlarged_ || pictureMoved_) return;
    pictureMoved_ = true;
    // The picture keeps its width and its top edge; preserving its aspect it shrinks a little.
    eng::RectTransform& r = object()->rect;
    r.sizeDelta.y -= pictureInset;
    r.anchoredPosition.y += pictureInset / 2;
}

void ImageTextManager::Enlarge() {
    if (enlarged_ || !textArea) return;
    enlarged_ = true;
    eng::RectTransform& r = textArea->rect;
    r.sizeDelta.y += kEnlargeHeight;
    r.anchoredPosition.y += kEnlargeRaise;
    if (eng::Text* t = text.get()) {
        t->bestFit = true;
        t->maxSize = kEnlargedTextSize;
    }
    if (pictureMoved_) {
        // The picture under the enlarged box is a plain background: give it its frame back.
        pictureMoved_ = false;
        object()->rect.sizeDelta.y += pictureInset;
        object()->rect.anchoredPosition.y -= pictureInset / 2;
    }
}

namespace {
const bool kRegistered = [] {
    BoardModes::setStarter(GameType::ImageText, [](UIManager& board, std::shared_ptr<LevelInfo>) {
        eng::Image* picture = board.taskImage.get();
        ImageTextManager* clue = picture ? picture->getComponent<ImageTextManager>() : nullptr;
        if (!clue) clue = eng::World::get().findObjectOfType<ImageTextManager>(true);
        if (!clue) {
            eng::log::warning("The board has no clue area (ImageTextManager): the level's clue is not shown");
            return;
        }
        clue->OnStart();
    });
    return true;
}();
}  // namespace
