// Shared UI helpers: screen ratio, button looks, templates, the main canvas and scene changes.
#include "game/common/Common.h"
#include "game/common/SceneFade.h"

#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "tests/support/Harness.h"

namespace {

TEST(ScreenRatio, IsTheLongSideOverTheShortInSinglePrecision) {
    struct Case {
        int w, h;
        float ratio;
        bool tall;  // compared with 1.9 in double precision, as the callers do
    };
    const Case cases[] = {
        {1080, 1920, 1920.f / 1080.f, false}, {1920, 1080, 1920.f / 1080.f, false},
        {1080, 2160, 2.f, true},              {2160, 1080, 2.f, true},
        {1000, 1900, 1.9f, false},            {1900, 1000, 1.9f, false},  // exactly 19:10 is just below 1.9
        {1080, 2400, 2400.f / 1080.f, true},
    };
    // The screen size is global and shared with other tests, so it is kept here and put back at
    // the end. EXPECT checks do not leave the function on failure; a failing ASSERT in between
    // would return and skip the restoring.
    int w = eng::Screen::width, h = eng::Screen::height;
    for (const Case& c : cases) {
        eng::Screen::width = c.w;
        eng::Screen::height = c.h;
        float r = Common::CheckScreenRatio();
        // Compared exactly, so the division has to give the same float as the table: 1920 / 1080
        // is 1.7777778 whichever side is the width.
        EXPECT_EQ(r, c.ratio) << c.w << "x" << c.h;
        // 1900 / 1000 as a float is about 1.89999998. Widened to double it stays below 1.9, so
        // that screen does not count as tall.
        EXPECT_EQ(static_cast<double>(r) > 1.9, c.tall) << c.w << "x" << c.h;
    }
    eng::Screen::width = 1080;
    eng::Screen::height = 1920;
    EXPECT_NEAR(Common::CheckScreenRatio(), 1.778f, 0.001f);
    eng::Screen::width = w;
    eng::Screen::height = h;
}

class ButtonLooks : public ::testing::Test {
protected:
    eng::Button* makeButton(bool withAnimation, eng::Color color = eng::Color::white()) {
        eng::SceneObject* o = eng::World::get().create("Button");
        o->addComponent<eng::Image>()->color = color;
        // Nothing may play by itself, so that a current clip can only come from the enable or
        // disable call under test.
        if (withAnimation) o->addComponent<eng::Animation>()->playAutomatically = false;
        return o->addComponent<eng::Button>();
    }
    // Needs a button with an Image on it, as makeButton provides; there is no null check.
    static eng::Color colorOf(eng::Button* b) { return b->getComponent<eng::Image>()->color; }
    test::Harness h;
};

TEST_F(ButtonLooks, ChangeColorTogglesTheReddishHighlight) {
    eng::Button* b = makeButton(false);
    Common::ChangeColor(b);
    EXPECT_EQ(colorOf(b), (eng::Color{1, 0.5f, 0.5f, 1}));
    Common::ChangeColor(b);
    EXPECT_EQ(colorOf(b), eng::Color::white());
}

// Each call is made twice to show that the second changes nothing: alpha goes from 1 to 0.5 and
// stays there, where halving again would give 0.25. No frame is stepped, so the alpha must be set
// by the call itself and not by the fade clip.
TEST_F(ButtonLooks, DisableAndEnableDoNotStack) {
    for (bool animated : {false, true}) {
        eng::Button* b = makeButton(animated);
        Common::DisableButton(b);
        Common::DisableButton(b);
        EXPECT_FALSE(b->interactable);
        EXPECT_FLOAT_EQ(colorOf(b).a, 0.5f);
        if (animated) {
            EXPECT_EQ(b->getComponent<eng::Animation>()->currentClip(), "FadeOut");
        }
        Common::EnableButton(b);
        Common::EnableButton(b);
        EXPECT_TRUE(b->interactable);
        EXPECT_FLOAT_EQ(colorOf(b).a, 1.f);
        if (animated) {
            EXPECT_EQ(b->getComponent<eng::Animation>()->currentClip(), "FadeIn");
        }
    }
    // A button drawn between the two thresholds keeps its alpha either way.
    eng::Button* b = makeButton(false, {1, 1, 1, 0.7f});
    Common::DisableButton(b);
    EXPECT_FLOAT_EQ(colorOf(b).a, 0.7f);
    Common::EnableButton(b);
    EXPECT_FLOAT_EQ(colorOf(b).a, 0.7f);
    Common::DisableButton(nullptr);  // nothing to do, no crash
}

TEST_F(ButtonLooks, TemplatesByNameTheMainCanvasAndSceneChanges) {
    EXPECT_EQ(Common::LoadTemplate("NoSuchTemplate"), nullptr);
    auto popup = Common::LoadTemplate("ErrorPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->find("Canvas/Message"), nullptr);
    EXPECT_NE(Common::LoadTemplate("LoadingScreen"), nullptr);

    // The popup loaded above has a Canvas of its own, but it does not count as the main canvas;
    // there is none until a scene is loaded.
    EXPECT_EQ(Common::getRootTransform(), nullptr);
    h.loadScene(0);
    // The Ref turns false once its object is destroyed. The same scene is loaded again below, so
    // the tag alone could not tell the old canvas from the new one.
    eng::Ref<eng::SceneObject> canvas(Common::getRootTransform());
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->tag, "main_canvas");

    // Only starts the change: the curtain falls first and the old scene is replaced once it covers
    // the screen.
    Common::LoadScene(0);
    EXPECT_TRUE(SceneFade::Fading());
    h.step(10);
    EXPECT_TRUE(canvas) << "the scene stays while the curtain falls over it";
    EXPECT_GT(SceneFade::Cover(), 0.5f);
    EXPECT_LT(SceneFade::Cover(), 1.f);
    // The tap itself runs two frames, which count towards the fall: 10 + 2 + 3 makes the fifteen
    // after which the new scene is in place.
    EXPECT_FALSE(h.tap("Canvas/Buttons/Play")) << "the falling curtain takes the taps";
    h.step(3);  // fifteen frames with the tap's two
    EXPECT_FALSE(eng::scenes::loadPending());
    EXPECT_FALSE(canvas);  // replaced, not added beside it
    EXPECT_FLOAT_EQ(SceneFade::Cover(), 1.f) << "the new scene's first frame is covered";
    h.step(kSceneChangeFrames);
    EXPECT_FALSE(SceneFade::Fading()) << "lifted a quarter of a second later";
    EXPECT_EQ(SceneFade::Cover(), 0.f);
    EXPECT_NE(Common::getRootTransform(), nullptr);
    // Exactly one main canvas, so the old scene's objects went away with it.
    EXPECT_EQ(eng::World::get().findAllWithTag("main_canvas").size(), 1u);
}

}  // namespace
