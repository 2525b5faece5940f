/*
 * Shows the solved picture's description in a box over the level-complete popup. The tap handler
 * set up in awake calls ShowDescription, which finds the popup by climbing the scene tree, creates
 * the box there and disables the button. The box closes through its own button.
 */
#include "game/ui/DescriptionButton.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "game/board/LevelManager.h"
#include "game/common/Common.h"
#include "game/common/MenuSound.h"
#include "game/data/GameData.h"

ENG_REGISTER_COMPONENT(DescriptionButton);

void DescriptionButton::awake() {
    if (eng::Button* b = getComponent<eng::Button>()) {
        eng::Ref<DescriptionButton> self(this);
        connect(b->onClick, [self] {
            if (DescriptionButton* d = self.get()) d->ShowDescription();
        });
    }
    LevelManager::TryToEducate(ElementType::education_description, object());
}

void DescriptionButton::ShowDescription() {
    eng::Button* button = getComponent<eng::Button>();
    if (button && !button->interactable) return;
    // The box goes to the popup around the button's row: the first ancestor above the row that
    // no layout group arranges (the full popup's row sits in its column of buttons).
    eng::SceneObject* parent = object()->parent();
    // The climb can end at null or at the world root; both are refused below, so the box is never
    // attached outside a popup.
    eng::SceneObject* popup = parent ? parent->parent() : nullptr;
    while (popup && !popup->isWorldRoot() && popup->getComponent<eng::LayoutGroup>()) popup = popup->parent();
    std::unique_ptr<eng::SceneObject> tpl = Common::LoadTemplate(kTemplate);
    if (!popup || popup->isWorldRoot() || !tpl) {
        eng::log::error("The description cannot be shown: no \"Description\" template or no popup around the button");
        return;
    }
    eng::SceneObject* box = eng::instantiate(*tpl, popup);
    if (GameData::Instance && GameData::Instance->simplifiedWinPopup) box->rect.anchoredPosition.y += kSimplifiedLift;
    // Disabled only after the checks have passed, so a failed attempt leaves the button usable.
    if (button) button->interactable = false;
    if (eng::Text* text = box->getComponentInChildren<eng::Text>(true)) text->text = LevelManager::imageDescription;
    if (eng::Button* away = box->getComponent<eng::Button>()) {
        // The handler is connected through this component but acts on the box, which may already
        // be gone, so it holds a reference and tests it.
        eng::Ref<eng::SceneObject> ref(box);
        connect(away->onClick, [ref] {
            if (eng::SceneObject* b = ref.get()) eng::World::get().destroy(b);
        });
    }
    MenuSound::Play("blup");
}
