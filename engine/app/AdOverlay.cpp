#include "engine/app/AdOverlay.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/resources/Resources.h"
#include "engine/services/Ads.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace eng {
namespace {

SceneObject* addText(SceneObject* parent, const char* name, const std::string& text, int size, Color color) {
    SceneObject* o = parent->addChild(name);
    auto* t = o->addComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignment = TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return o;
}

class AdOverlay final : public AdPresenter {
public:
    explicit AdOverlay(LocalAdsProvider& p) : provider_(&p) {}

    void begin(const std::string& placement, float seconds, bool skippable) override {
        end();
        SceneObject* root = World::get().create("AdOverlay");
        root->surviveSceneLoad = true;
        root->addComponent<Canvas>()->sortingOrder = 10000;
        root->addComponent<CanvasScaler>();
        SceneObject* shade = root->addChild("Screen");
        shade->rect.stretch();
        auto* bg = shade->addComponent<Image>();
        bg->color = Color::rgba(0x1B1A24FF);  // opaque: nothing under a playing video takes taps
        SceneObject* title = addText(shade, "Title", "Video", 72, Color::white());
        title->rect.anchoredPosition = {0, 140};
        title->rect.sizeDelta = {900, 120};
        SceneObject* sub = addText(shade, "Placement", placement, 40, Color::rgba(0xB9B4C8FF));
        sub->rect.anchoredPosition = {0, 40};
        sub->rect.sizeDelta = {900, 80};
        countdown_.reset(addText(shade, "Countdown", label(seconds), 140, Color::rgba(0xFFC21AFF))->getComponent<Text>());
        countdown_->object()->rect.anchoredPosition = {0, -160};
        countdown_->object()->rect.sizeDelta = {600, 200};
        if (skippable) {
            SceneObject* skip = shade->addChild("Skip");
            skip->rect.setAnchors({1, 1}, {1, 1});
            skip->rect.pivot = {1, 1};
            skip->rect.anchoredPosition = {-40, -60};
            skip->rect.sizeDelta = {260, 110};
            auto* img = skip->addComponent<Image>();
            img->sprite = resources::sprite("UI/button_white");
            auto* b = skip->addComponent<Button>();
            LocalAdsProvider* prov = provider_;
            b->onClick.subscribe([prov] { prov->skip(); });
            SceneObject* t = addText(skip, "Text", "Skip", 48, Color::rgba(0x3D3A4BFF));
            t->rect.stretch();
        }
        root_.reset(root);
    }

    void tick(float secondsLeft) override {
        if (Text* t = countdown_.get()) t->text = label(secondsLeft);
    }

    void end() override {
        if (SceneObject* r = root_.get()) World::get().destroy(r);
        root_.reset();
        countdown_.reset();
    }

private:
    static std::string label(float seconds) { return std::to_string(int(std::ceil(std::max(0.f, seconds)))); }
    LocalAdsProvider* provider_;
    Ref<SceneObject> root_;
    Ref<Text> countdown_;
};

std::shared_ptr<AdPresenter> gOverlay;
}  // namespace

void attachAdOverlay(LocalAdsProvider& provider) {
    gOverlay = std::make_shared<AdOverlay>(provider);
    provider.setPresenter(gOverlay);
}

}  // namespace eng
