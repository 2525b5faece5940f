/*
 * Opens and closes a full-screen view of a picture. A press on the small image loads the view's
 * template, hands it the image's sprite while it is still detached, and instantiates it under the
 * main canvas. The view then closes itself on a press or through its key screen's back callback,
 * and the small image's reference to it blocks a second view meanwhile.
 */
#include "game/board/ZoomImage.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Template.h"
#include "game/board/LevelManager.h"
#include "game/common/Common.h"
#include "game/common/KeyNavigation.h"

ENG_REGISTER_COMPONENT(ZoomImage);
ENG_REGISTER_COMPONENT(ImageToZoom);

void ZoomImage::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("image", image);
}

eng::Image* ZoomImage::findImage() {
    if (eng::Image* img = image.get()) return img;
    // Only the children are searched, so an image on the view's own object is used only when
    // `image` names it.
    for (const auto& child : object()->children())
        if (eng::Image* img = child->getComponentInChildren<eng::Image>(true)) {
            image.set(img);
            return img;
        }
    return nullptr;
}

void ZoomImage::Initialize(std::shared_ptr<eng::Sprite> sprite) {
    if (eng::Image* img = findImage()) img->sprite = std::move(sprite);
}

void ZoomImage::Close() {
    // A press and the back key can both ask for closing before the object is gone; the check keeps
    // that to one destroy.
    if (!object()->destroyPending()) eng::World::get().destroy(object());
}

void ZoomImage::onPointerDown(eng::PointerEventData&) { Close(); }

void ZoomImage::awake() {
    // The callback holds a reference instead of `this`, so calling it after the view is destroyed
    // does nothing.
    eng::Ref<ZoomImage> self(this);
    KeyScreen::of(object()).onBack = [self] {
        if (ZoomImage* z = self.get()) z->Close();
    };
}

void ImageToZoom::onPointerDown(eng::PointerEventData&) {
    if (LevelManager::isPaused || opened) return;
    const eng::Image* own = getComponent<eng::Image>();
    eng::SceneObject* root = Common::getRootTransform();
    std::unique_ptr<eng::SceneObject> tpl = Common::LoadTemplate(ZoomImage::kTemplate);
    if (!own || !root || !tpl) return;
    if (ZoomImage* view = tpl->getComponent<ZoomImage>()) view->Initialize(own->sprite);
    opened.reset(eng::instantiate(*tpl, root));
}
