/*
 * Puts a simulated video advert on screen for the local ads provider. The provider drives it as
 * its presenter: begin() builds the screen, tick() rewrites the countdown and end() takes the
 * screen down. The screen comes from the game's own prefab when that has a usable countdown label,
 * and otherwise from a plain layout built in code. Scene objects are held through Ref handles, so
 * a screen destroyed elsewhere leaves them null, and a tap on Skip goes back to the provider and
 * does not close the screen itself.
 */
#include "engine/app/AdOverlay.h"

#include <cmath>

#include "engine/core/Log.h"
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
        // Clears a screen still showing, so two begins in a row never stack; with nothing shown it
        // has no effect.
        end();
        // A game's own screen for the video, when it ships one; else a plain one made here.
        if (auto tree = resources::loadTree("~PREFABS/AdOverlay")) {
            // On false the tree has been consumed and is gone, and the plain screen below is built
            // in its place.
            if (fromTemplate(std::move(tree), seconds, skippable)) return;
        }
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
            // The handler captures the provider and not this overlay, so the provider must outlive
            // the subscription. The connection is kept for end() to cut.
            skip_ = b->onClick.subscribe([prov] { prov->skip(); });
            SceneObject* t = addText(skip, "Text", "Skip", 48, Color::rgba(0x3D3A4BFF));
            t->rect.stretch();
        }
        root_.reset(root);
    }

    void tick(float secondsLeft) override {
        // The label may be gone before the video ends; the tick is then ignored.
        if (Text* t = countdown_.get()) t->text = label(secondsLeft);
    }

    void end() override {
        if (SceneObject* r = root_.get()) World::get().destroy(r);
        root_.reset();
        countdown_.reset();
        skip_.disconnect();
    }

private:
    // The template names its countdown label "Screen/Timer/Countdown" (or "Screen/Countdown") and its
    // skip button "Screen/Skip".
    bool fromTemplate(std::unique_ptr<SceneObject> tree, float seconds, bool skippable) {
        tree->name = "AdOverlay";
        tree->surviveSceneLoad = true;
        SceneObject* countdown = tree->find("Screen/Timer/Countdown");
        if (!countdown) countdown = tree->find("Screen/Countdown");
        Text* text = countdown ? countdown->getComponent<Text>() : nullptr;
        if (!text) {
            log::warning("~PREFABS/AdOverlay has no Screen/Timer/Countdown label; using the plain video screen");
            return false;
        }
        text->text = label(seconds);
        if (SceneObject* p = tree->find("Screen/Placement")) p->setActiveSilently(false);
        if (SceneObject* skip = tree->find("Screen/Skip")) {
            // The button is wired up even when hidden; `skippable` decides only whether it shows.
            skip->setActiveSilently(skippable);
            if (auto* b = skip->getComponent<Button>()) {
                LocalAdsProvider* prov = provider_;
                skip_ = b->onClick.subscribe([prov] { prov->skip(); });
            }
        }
        countdown_.reset(text);
        root_.reset(World::get().root().adopt(std::move(tree)));
        return true;
    }

    // Rounds up, so 4.2 shows "5" and 0.3 still shows "1". "0" appears only once no time is left,
    // and negative input is held at 0.
    static std::string label(float seconds) { return std::to_string(int(std::ceil(std::max(0.f, seconds)))); }
    LocalAdsProvider* provider_;
    Ref<SceneObject> root_;
    Ref<Text> countdown_;
    Connection skip_;
};

// Keeps the current overlay alive from this side. Attaching again replaces it.
std::shared_ptr<AdPresenter> gOverlay;
}  // namespace

void attachAdOverlay(LocalAdsProvider& provider) {
    gOverlay = std::make_shared<AdOverlay>(provider);
    provider.setPresenter(gOverlay);
}

}  // namespace eng
