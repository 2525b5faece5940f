#include "game/common/SceneFade.h"

#include <algorithm>

#include "engine/core/StaticState.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

ENG_REGISTER_COMPONENT(SceneFade);

namespace {
SceneFade* gCurtain = nullptr;
const bool kStaticsReset = eng::StaticState::add("SceneFade", [] {
    gCurtain = nullptr;
    SceneFade::colour = eng::Color::bytes(27, 24, 48);
});

SceneFade* curtain() {
    if (gCurtain) return gCurtain;
    eng::SceneObject* root = eng::World::get().create("SceneFade");
    root->surviveSceneLoad = true;
    root->addComponent<eng::Canvas>()->sortingOrder = SceneFade::kSortingOrder;
    root->addComponent<eng::CanvasScaler>();
    eng::SceneObject* cover = root->addChild("Cover");
    cover->rect.stretch();
    cover->addComponent<eng::Image>();
    gCurtain = root->addComponent<SceneFade>();
    return gCurtain;
}
}  // namespace

void SceneFade::Begin(int index) {
    SceneFade* fade = curtain();
    fade->target_ = index;
    fade->phase_ = Phase::Falling;
    fade->object()->setActive(true);
    fade->setCover(fade->cover_);
}

bool SceneFade::Fading() { return gCurtain && gCurtain->phase_ != Phase::Idle; }

float SceneFade::Cover() { return gCurtain ? gCurtain->cover_ : 0.f; }

void SceneFade::setCover(float cover) {
    cover_ = std::clamp(cover, 0.f, 1.f);
    eng::SceneObject* child = object()->find("Cover");
    auto* image = child ? child->getComponent<eng::Image>() : nullptr;
    if (!image) return;
    image->color = colour;
    image->color.a = cover_;
    // Taps stop at the curtain only while it falls over the scene being left.
    image->raycastTarget = phase_ == Phase::Falling;
}

void SceneFade::update() {
    // Real frame time, so a paused game still changes scenes; held to a thirtieth of a second, so the
    // long frame that builds a scene does not swallow the fade.
    const float step = std::min(eng::Time::unscaledDeltaTime, 1.f / 30.f) / kSeconds;
    switch (phase_) {
        case Phase::Idle: return;
        case Phase::Falling:
            // Within a hair of full counts as full: fifteen sixtieths of a second add up to a hair
            // under a quarter in single precision.
            setCover(cover_ + step > 0.9999f ? 1.f : cover_ + step);
            if (cover_ >= 1.f) {
                eng::scenes::load(target_);
                phase_ = Phase::Rising;
                setCover(1.f);
            }
            return;
        case Phase::Rising:
            // The first frame of the new scene is drawn fully covered; the curtain lifts from the next.
            if (eng::scenes::loadPending()) return;
            setCover(cover_ - step < 0.0001f ? 0.f : cover_ - step);
            if (cover_ <= 0.f) {
                phase_ = Phase::Idle;
                object()->setActive(false);
            }
            return;
    }
}

void SceneFade::onDestroy() {
    if (gCurtain == this) gCurtain = nullptr;
}
