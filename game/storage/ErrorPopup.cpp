#include "game/storage/ErrorPopup.h"

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/resources/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/ui/Common.h"

namespace Common {

eng::SceneObject* ErrorPopup(const std::string& message) {
    auto tree = LoadTemplate("ErrorPopup");
    if (!tree) {
        eng::log::error("Error popup template ~PREFABS/ErrorPopup is missing; the message was: " + message);
        return nullptr;
    }
    if (eng::SceneObject* label = tree->find("Canvas/Message"))
        if (auto* text = label->getComponent<eng::Text>()) text->text = message;
    eng::SceneObject* root = getRootTransform();
    if (!root) {
        eng::log::error("No scene object tagged main_canvas for the error popup; the message was: " + message);
        return nullptr;
    }
    eng::SceneObject* popup = root->adopt(std::move(tree));
    if (eng::SceneObject* retry = popup->find("Canvas/Retry"))
        if (auto* b = retry->getComponent<eng::Button>())
            b->onClick.subscribe([] {
                if (DataManager::Instance) DataManager::Instance->Reload();
            });
    if (eng::SceneObject* close = popup->find("Canvas/Close"))
        if (auto* b = close->getComponent<eng::Button>()) b->onClick.subscribe([] { eng::Platform::requestQuit(0); });
    eng::log::info("Error popup: " + message);
    return popup;
}

}  // namespace Common
