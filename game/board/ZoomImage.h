// The full-screen zoom of a picture.
//
// ImageToZoom, on an image that can be zoomed (the four-picture mode's pictures): a press on it,
// unless the board is paused (LevelManager::isPaused), opens the template "ZoomImage" showing this
// image's sprite under the scene object tagged "main_canvas". The sprite is given to the template
// before it is instantiated, so the view shows it from its first frame.
//
// ZoomImage, on the zoom view: `image` shows the picture (when the template names none, the first
// image among the view's children). A press anywhere on the view, or Escape, closes it.
#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Pointer.h"

namespace eng {
class Sprite;
}

class ZoomImage : public eng::Component, public eng::IPointerDownHandler {
    ENG_COMPONENT(ZoomImage)
public:
    static constexpr const char* kTemplate = "ZoomImage";

    eng::CompRef<eng::Image> image;

    void reflect(eng::FieldVisitor& f) override;

    // Shows `sprite` in the view. Works on the detached template as on a live view.
    void Initialize(std::shared_ptr<eng::Sprite> sprite);
    void Close();

    void onPointerDown(eng::PointerEventData& e) override;

protected:
    void awake() override;

private:
    eng::Image* findImage();
};

class ImageToZoom : public eng::Component, public eng::IPointerDownHandler {
    ENG_COMPONENT(ImageToZoom)
public:
    // The zoom view opened by the last press; empty when none is open.
    eng::Ref<eng::SceneObject> opened;

    void onPointerDown(eng::PointerEventData& e) override;
};
