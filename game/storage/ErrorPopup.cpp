/*
 * Shows an error message with its buttons, using the packed template or, failing that, a plain
 * tree made in code. Both trees use the same object paths, so one piece of wiring serves either.
 * The message is written while the tree is still detached; the tree then goes to the main canvas,
 * and the handlers are connected on the adopted object.
 */
#include "game/storage/ErrorPopup.h"

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/resources/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/GameData.h"
#include "game/common/Common.h"

namespace {
// The popup without the game's template (missing or malformed): plain, but the player can still
// retry or close. Same object paths as the template: Canvas/Message, Canvas/Retry, Canvas/Close.
std::unique_ptr<eng::SceneObject> plainErrorPopup() {
    auto root = std::make_unique<eng::SceneObject>("ErrorPopup");
    root->rect.stretch();
    root->addComponent<eng::Image>()->color = eng::Color(0, 0, 0, 0.6f);
    eng::SceneObject* panel = root->addChild("Canvas");
    panel->rect.sizeDelta = {900, 640};
    panel->addComponent<eng::Image>()->color = eng::Color::rgba(0xFFFDF7FF);
    eng::SceneObject* message = panel->addChild("Message");
    message->rect.anchoredPosition = {0, 110};
    message->rect.sizeDelta = {800, 300};
    auto* text = message->addComponent<eng::Text>();
    text->fontSize = 52;
    text->alignment = eng::TextAnchor::MiddleCenter;
    text->color = eng::Color::rgba(0x3D3A4BFF);
    text->raycastTarget = false;
    // The second value is the horizontal offset. With centred pivots, buttons 340 wide at -200 and
    // 200 span -370 to -30 and 30 to 370, which leaves a gap of 60 between them and fits the
    // panel's width of 900.
    const std::pair<const char*, float> buttons[] = {{"Retry", -200}, {"Close", 200}};
    for (auto [name, x] : buttons) {
        eng::SceneObject* b = panel->addChild(name);
        b->rect.anchoredPosition = {x, -200};
        b->rect.sizeDelta = {340, 140};
        b->addComponent<eng::Image>()->color = std::string(name) == "Retry" ? eng::Color::rgba(0x2EBD6BFF)
                                                                           : eng::Color::rgba(0xFF5E5BFF);
        b->addComponent<eng::Button>();
        eng::SceneObject* label = b->addChild("Text");
        label->rect.stretch();
        auto* t = label->addComponent<eng::Text>();
        t->text = name;
        t->fontSize = 56;
        t->alignment = eng::TextAnchor::MiddleCenter;
        t->color = eng::Color::white();
        // The label is stretched over the whole button, so it is taken out of hit testing to let
        // the press reach the button.
        t->raycastTarget = false;
    }
    return root;
}
}  // namespace

namespace Common {

eng::SceneObject* ErrorPopup(const std::string& message) {
    auto tree = LoadTemplate("ErrorPopup");
    if (!tree) {
        eng::log::error("Error popup template ~PREFABS/ErrorPopup is missing; the message was: " + message);
        tree = plainErrorPopup();
    }
    // A template without this object or its text component is still shown, just without the
    // message.
    if (eng::SceneObject* label = tree->find("Canvas/Message"))
        if (auto* text = label->getComponent<eng::Text>()) text->text = message;
    eng::SceneObject* root = getRootTransform();
    if (!root) {
        eng::log::error("No scene object tagged main_canvas for the error popup; the message was: " + message);
        // Nothing has adopted the tree at this point, so it is freed on return and the message is
        // left in the log alone.
        return nullptr;
    }
    // Ownership passes to the canvas here; `popup` and the returned pointer do not own the object.
    eng::SceneObject* popup = root->adopt(std::move(tree));
    if (eng::SceneObject* retry = popup->find("Canvas/Retry"))
        if (auto* b = retry->getComponent<eng::Button>())
            b->connect(b->onClick, [] {
                // The instance is looked up when the button is pressed and not captured, so the
                // handler holds no pointer to game data that has since been replaced.
                if (GameData::Instance) GameData::Instance->Reload();
            });
    if (eng::SceneObject* close = popup->find("Canvas/Close")) {
        if (auto* b = close->getComponent<eng::Button>()) b->connect(b->onClick, [] { eng::Platform::requestQuit(0); });
        // In a browser page the tab is closed instead; Retry stays.
        if (!eng::Platform::canQuit()) close->setActive(false);
    }
    eng::log::info("Error popup: " + message);
    return popup;
}

}  // namespace Common
