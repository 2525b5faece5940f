// The engine's pieces together on the demo screen: layout, drawing, raycast taps, sounds.
#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "tests/support/Harness.h"

namespace {
}  // namespace

TEST(DemoScene, RendersThePanelAndTheButtonWhereTheyStand) {
    test::Harness h(test::demoScreen());
    h.loadScene(0);
    auto* button = h.find("Canvas/Panel/Button", true);
    ASSERT_NE(button, nullptr);
    auto shot = h.screenshot();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 540);
    // Not blank: the picture holds many colours.
    std::set<uint32_t> colours;
    for (int y = 0; y < shot->height(); y += 7)
        for (int x = 0; x < shot->width(); x += 7) {
            auto p = shot->getPixel32(x, y);
            colours.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
        }
    EXPECT_GT(colours.size(), 50u);
    // The button's orange where the layout put it (screen rect is top-left origin, textures bottom-left).
    const eng::Rect& r = button->rect.screenRect;
    auto c = shot->getPixel32(int(r.x + r.w * 0.15f), shot->height() - 1 - int(r.y + r.h * 0.5f));
    EXPECT_GT(c.r, 200);
    EXPECT_GT(c.g, 100);
    EXPECT_LT(c.b, 100);
}

TEST(DemoScene, TappingTheButtonPlaysItsSoundAndUpdatesTheLabel) {
    test::Harness h(test::demoScreen());
    h.loadScene(0);
    EXPECT_TRUE(h.tap("Canvas/Panel/Button"));
    EXPECT_EQ(h.takeSounds(), std::vector<std::string>{"blup"});
    auto* label = h.find("Canvas/Panel/Label")->getComponent<eng::Text>();
    EXPECT_EQ(label->text, "Tapped 1 time");
    // A label that does not take pointers is not reached: the panel under it answers.
    EXPECT_FALSE(h.tap("Canvas/Panel/Title"));
    EXPECT_TRUE(h.takeSounds().empty());
}

TEST(DemoScene, HeadlessFramesAreDrawnOnlyWhenAskedOrWithDrawEveryFrame) {
    for (bool everyFrame : {false, true}) {
        SCOPED_TRACE(everyFrame ? "--draw-every-frame" : "default");
        test::HarnessOptions o = test::demoScreen();
        o.drawEveryFrame = everyFrame;
        test::Harness h(o);
        h.loadScene(0);
        h.step(3);
        const eng::Renderer::Stats& drawn = eng::Application::get().renderer()->stats();
        if (everyFrame) EXPECT_GT(drawn.draws, 0);
        else EXPECT_EQ(drawn.draws, 0);
    }
}
