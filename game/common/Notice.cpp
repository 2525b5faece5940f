/*
 * Builds the notice's objects in code, hangs them under the main canvas and wires the OK button to
 * destroy them. The tree belongs to a unique_ptr until the canvas adopts it; the keys and the
 * click handler are set up after that, on the adopted object.
 */
#include "game/common/Notice.h"

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/Common.h"
#include "game/common/KeyNavigation.h"

namespace Common {

eng::SceneObject* Notice(const std::string& message, const std::string& button) {
    eng::SceneObject* canvas = getRootTransform();
    if (!canvas) {
        // The message goes into the log so that its text is not lost with the notice.
        eng::log::error("No scene object tagged main_canvas for the notice; it said: " + message);
        return nullptr;
    }
    auto root = std::make_unique<eng::SceneObject>("Notice");
    root->rect.stretch();
    root->addComponent<eng::Image>()->color = eng::Color(0, 0, 0, 0.6f);
    eng::SceneObject* panel = root->addChild("Panel");
    panel->rect.sizeDelta = {900, 620};
    panel->addComponent<eng::Image>()->color = eng::Color::rgba(0xFFFDF7FF);
    eng::SceneObject* label = panel->addChild("Message");
    label->rect.anchoredPosition = {0, 90};
    label->rect.sizeDelta = {800, 360};
    auto* text = label->addComponent<eng::Text>();
    text->text = message;
    text->fontSize = 40;
    text->alignment = eng::TextAnchor::MiddleCenter;
    text->color = eng::Color::rgba(0x3D3A4BFF);
    text->raycastTarget = false;
    eng::SceneObject* ok = panel->addChild("OK");
    ok->rect.anchoredPosition = {0, -210};
    ok->rect.sizeDelta = {340, 130};
    ok->addComponent<eng::Image>()->color = eng::Color::rgba(0x2EBD6BFF);
    auto* okButton = ok->addComponent<eng::Button>();
    eng::SceneObject* caption = ok->addChild("Text");
    caption->rect.stretch();
    auto* t = caption->addComponent<eng::Text>();
    t->text = button;
    t->fontSize = 56;
    t->alignment = eng::TextAnchor::MiddleCenter;
    t->color = eng::Color::white();
    // Taps on the caption pass through to the button's picture below it.
    t->raycastTarget = false;

    eng::SceneObject* notice = canvas->adopt(std::move(root));
    // Enter and Escape answer it as OK does, not the screen under it.
    KeyScreen& keys = KeyScreen::of(notice);
    // A fresh KeyScreen is a Popup, for which the key table gives Main on Enter and Back on
    // Escape, so both slots need the button.
    keys.main.set(okButton);
    keys.back.set(okButton);
    eng::Ref<eng::SceneObject> self(notice);
    // The reference is checked so that a click after the notice is gone does nothing.
    okButton->connect(okButton->onClick, [self] {
        if (eng::SceneObject* o = self.get()) eng::World::get().destroy(o);
    });
    eng::log::info("Notice: " + message);
    return notice;
}

}  // namespace Common
