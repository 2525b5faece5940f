/*
 * Helpers shared by the screens for loading templates, finding the canvas, changing scenes and
 * restyling buttons. The button helpers store no state: they read the image's present colour or
 * alpha to decide what to change, so other code writing those values affects the next call.
 */
#include "game/common/Common.h"

#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/common/SceneFade.h"

namespace {

// Prefers the button's target when that is an Image, then falls back to an Image on the button's
// own object; the result can be null.
eng::Graphic* buttonImage(eng::Button* button) {
    if (!button) return nullptr;
    if (auto* img = dynamic_cast<eng::Image*>(button->target())) return img;
    return button->getComponent<eng::Image>();
}

// Does not test `button`, so callers must rule out null first.
void playClip(eng::Button* button, const char* clip) {
    if (auto* anim = button->getComponent<eng::Animation>()) anim->play(clip);
}

}  // namespace

namespace Common {

std::unique_ptr<eng::SceneObject> LoadTemplate(std::string_view name) {
    return eng::resources::loadTree(std::string("~PREFABS/") + std::string(name));
}

eng::SceneObject* getRootTransform() { return eng::World::get().findWithTag("main_canvas"); }

void LoadScene(int index) { SceneFade::Begin(index); }

float CheckScreenRatio() {
    float w = static_cast<float>(eng::Screen::width), h = static_cast<float>(eng::Screen::height);
    float small = std::min(w, h), large = std::max(w, h);
    // A screen side of zero gives 0 rather than a division by zero.
    return small > 0 ? large / small : 0.f;
}

void ChangeColor(eng::Button* button) {
    eng::Graphic* img = buttonImage(button);
    if (!img) return;
    eng::Color& c = img->color;
    if (c == eng::Color::white()) {
        c.g -= 0.5f;
        c.b -= 0.5f;
    } else {
        c.g += 0.5f;
        c.b += 0.5f;
    }
}

void DisableButton(eng::Button* button) {
    if (!button) return;
    playClip(button, "FadeOut");
    button->interactable = false;
    // Alpha 1 drops to 0.5, and a second call finds 0.5 and leaves it. The button is made
    // non-interactable even when it has no image.
    if (eng::Graphic* img = buttonImage(button); img && img->color.a > 0.9f) img->color.a -= 0.5f;
}

void EnableButton(eng::Button* button) {
    if (!button) return;
    playClip(button, "FadeIn");
    button->interactable = true;
    // Mirrors DisableButton: 0.5 returns to 1, while an alpha such as 0.7 lies between both
    // thresholds and is changed by neither.
    if (eng::Graphic* img = buttonImage(button); img && img->color.a <= 0.5f) img->color.a += 0.5f;
}

std::shared_ptr<eng::Sprite> CreateSprite(std::shared_ptr<eng::Texture> texture) {
    if (!texture) texture = eng::Texture::create(1, 1, "blank");
    return eng::Sprite::whole(std::move(texture));
}

}  // namespace Common
