/*
 * Supplies a picture mode with a working button: a fresh template copy on the frame or, failing
 * that, the task picture itself. A copy dresses itself in awake from static state of LevelManager
 * and UIManager, so the level's type and colour must be settled before PlaceOnFrame is called.
 */
#include "game/modes/InteractiveBtn.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Template.h"
#include "game/board/LevelManager.h"
#include "game/board/UIManager.h"
#include "game/common/Common.h"

ENG_REGISTER_COMPONENT(InteractiveBtn);

void InteractiveBtn::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("pixelateSprite", pixelateSprite);
    f.field("aimSprite", aimSprite);
}

void InteractiveBtn::awake() {
    image.set(getComponent<eng::Image>());
    eng::Image* img = image.get();
    if (!img) return;
    // The test reads initialType because `type` may be ChoseAnAnswer while the picture is still
    // pixelated or planked. Other modes keep the authored sprite.
    if (LevelManager::initialType == GameType::Pixel) img->sprite = pixelateSprite;
    else if (LevelManager::initialType == GameType::Planks) img->sprite = aimSprite;
    img->color = UIManager::levelColor;
}

eng::Button* InteractiveBtn::PlaceOnFrame(eng::Image& picture, bool& onFrame) {
    auto tpl = Common::LoadTemplate("InteractiveBtn");
    eng::SceneObject* task = eng::World::get().findWithTag("task");
    eng::SceneObject* border = task ? task->find("border") : nullptr;
    if (tpl && border) {
        eng::SceneObject* made = eng::instantiate(*tpl, border);
        if (auto* b = made ? made->getComponent<eng::Button>() : nullptr) {
            onFrame = true;
            return b;
        }
        // A copy without a Button cannot serve; it is removed so that no dead element stays on the
        // frame.
        if (made) eng::World::get().destroy(made);
    }
    onFrame = false;
    picture.raycastTarget = true;
    eng::Button* b = picture.object()->getComponent<eng::Button>();
    if (!b) b = picture.object()->addComponent<eng::Button>();
    eng::log::warning(kPictureAsButton);
    return b;
}
