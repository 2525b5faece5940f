#include <cstring>
#include <functional>
#include <memory>

#include "engine/render/Renderer.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace eng;
using rendertest::near;

namespace {

// A 216x384 headless screen: a fifth of the reference resolution, so 5 canvas units are one pixel.
struct UiRender : uitest::UiFixture {
    static constexpr int W = 216, H = 384;
    std::unique_ptr<Renderer> renderer;

    void SetUp() override {
        resetAll(W, H);
        std::string error;
        renderer = Renderer::createHeadless(W, H, &error);
        ASSERT_TRUE(renderer) << error;
    }

    std::shared_ptr<Texture> draw() {
        ui::layout();
        renderer->beginFrame(Color::black());
        ui::render(*renderer);
        auto shot = renderer->capture();
        renderer->endFrame();
        return shot;
    }
    // Pixel at screen (x, y), top-left origin.
    static Rgba8 at(const Texture& t, int x, int y) { return t.getPixel32(x, t.height() - 1 - y); }
};

const Rgba8 kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

}  // namespace

TEST_F(UiRender, AnImageColoursExactlyItsRectangle) {
    SceneObject* c = canvas();
    image(box(c, "Red", {-200, 400}, {200, 200}), Color(1, 0, 0));  // 40x40 pixels around (68, 112)
    SceneObject* pic = box(c, "Picture", {200, -400}, {100, 100});  // 20x20 pixels around (148, 272)
    image(pic)->sprite = Sprite::whole(rendertest::solid(8, 8, kGreen));
    auto shot = draw();
    EXPECT_TRUE(near(at(*shot, 68, 112), kRed));
    EXPECT_TRUE(near(at(*shot, 49, 93), kRed));   // just inside the corner
    EXPECT_TRUE(near(at(*shot, 46, 112), kBlack));  // just outside
    EXPECT_TRUE(near(at(*shot, 68, 134), kBlack));
    EXPECT_TRUE(near(at(*shot, 148, 272), kGreen));
    EXPECT_TRUE(near(at(*shot, 148, 285), kBlack));
}

TEST_F(UiRender, QuarterTurnsTurnThePicture) {
    // Quadrants (y-up): bottom-left red, bottom-right green, top-left blue, top-right white.
    auto tex = rendertest::quadrants(8, 8, kRed, kGreen, kBlue, Rgba8{255, 255, 255, 255});
    SceneObject* c = canvas();
    SceneObject* holder = box(c, "Holder", {0, 0}, {10, 10});
    SceneObject* pic = box(holder, "Arrow", {0, 0}, {400, 400});  // 80x80 pixels around (108, 192)
    image(pic)->sprite = Sprite::whole(tex);
    struct Case {
        float parentTurn, ownTurn;
        Rgba8 topLeft, bottomRight;  // what shows in those quarters of the screen rectangle
    };
    const Case cases[] = {
        {0, 0, kBlue, kGreen},
        {0, 180, kGreen, kBlue},
        {90, 90, kGreen, kBlue},  // turns add up along the parents
        {0, 90, Rgba8{255, 255, 255, 255}, kRed},
        {0, -90, kRed, Rgba8{255, 255, 255, 255}},
    };
    for (const Case& k : cases) {
        holder->rect.rotation = k.parentTurn;
        pic->rect.rotation = k.ownTurn;
        auto shot = draw();
        EXPECT_TRUE(near(at(*shot, 88, 172), k.topLeft)) << k.parentTurn << " + " << k.ownTurn;
        EXPECT_TRUE(near(at(*shot, 128, 212), k.bottomRight)) << k.parentTurn << " + " << k.ownTurn;
    }
}

TEST_F(UiRender, SortingOrderGroupAlphaAndInactiveObjects) {
    SceneObject* top = canvas("Top", 1);
    SceneObject* below = canvas("Below", 0);
    SceneObject* g = top->addChild("Green");
    g->rect.stretch();
    image(g, Color(0, 1, 0));
    SceneObject* b = below->addChild("Blue");
    b->rect.stretch();
    image(b, Color(0, 0, 1));
    auto shot = draw();
    EXPECT_TRUE(near(at(*shot, 108, 192), kGreen));  // the earlier root draws on top: higher order

    top->getComponent<Canvas>()->sortingOrder = -1;
    shot = draw();
    EXPECT_TRUE(near(at(*shot, 108, 192), kBlue));

    // A half-transparent group: half blue over the green beneath.
    below->addComponent<CanvasGroup>()->alpha = 0.5f;
    shot = draw();
    EXPECT_TRUE(near(at(*shot, 108, 192), Rgba8{0, 128, 128, 255}, 3));

    // A nested canvas with its own sorting order draws above canvases of lower order, and is hit first.
    SceneObject* arrow = box(below, "Arrow", {0, 0}, {100, 100});
    arrow->addComponent<Canvas>()->sortingOrder = 7;
    arrow->getComponent<Canvas>()->overrideSorting = true;
    image(arrow, Color(1, 0, 0));
    shot = draw();
    // Still inside the half-transparent group: half red over the rest.
    EXPECT_TRUE(near(at(*shot, 108, 192), Rgba8{128, 64, 64, 255}, 3));
    EXPECT_TRUE(near(at(*shot, 108, 220), Rgba8{0, 128, 128, 255}, 3));
    EXPECT_EQ(ui::raycast({108, 192}), arrow);
    arrow->getComponent<Canvas>()->overrideSorting = false;  // back in its parent's layer, under Top
    top->getComponent<Canvas>()->sortingOrder = 1;
    EXPECT_EQ(ui::raycast({108, 192}), g);

    b->setActive(false);
    arrow->setActive(false);
    shot = draw();
    EXPECT_TRUE(near(at(*shot, 108, 192), kGreen));
}

TEST_F(UiRender, ScrollViewportClipsItsContent) {
    SceneObject* c = canvas();
    SceneObject* list = box(c, "Scroll View", {0, 0}, {400, 400});  // pixels (68, 152)-(148, 232)
    auto* scroll = list->addComponent<ScrollRect>();
    SceneObject* content = box(list, "Content", {0, 0}, {400, 1500}, {0.5f, 1}, {0.5f, 1});
    scroll->content = content;
    image(content, Color(1, 0, 0));
    frame();  // the list wakes up and puts its mask on the viewport
    auto shot = draw();
    EXPECT_TRUE(near(at(*shot, 108, 192), kRed));
    EXPECT_TRUE(near(at(*shot, 108, 230), kRed));
    EXPECT_TRUE(near(at(*shot, 108, 236), kBlack));  // the content goes on below, clipped
    EXPECT_TRUE(near(at(*shot, 108, 300), kBlack));
}

TEST_F(UiRender, TextDrawsInsideItsRectangle) {
    SceneObject* c = canvas();
    SceneObject* label = box(c, "Label", {0, 0}, {800, 300});  // pixels (28, 162)-(188, 222)
    auto* t = label->addComponent<Text>();
    t->text = "Grüße";
    t->color = Color::white();
    t->fontSize = 150;
    t->alignment = TextAnchor::MiddleCenter;
    auto shot = draw();
    int inside = 0, outside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            Rgba8 p = at(*shot, x, y);
            bool lit = p.r > 60 || p.g > 60 || p.b > 60;
            bool in = x >= 28 && x < 188 && y >= 162 && y < 222;
            (in ? inside : outside) += lit;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(t->preferredSize().x, 100);
}

TEST_F(UiRender, WhatAnOpaqueFullScreenCoverHidesIsNotDrawn) {
    // A picture and a label, then a popup: a full-screen flat colour with a button on it.
    SceneObject* c = canvas();
    SceneObject* pic = box(c, "Picture", {0, 300}, {500, 500});
    image(pic)->sprite = Sprite::whole(rendertest::detailed(16, 16, true));
    auto* label = box(c, "Label", {0, -300}, {800, 200})->addComponent<Text>();
    label->text = "Under";
    SceneObject* popup = c->addChild("Popup");
    popup->rect.stretch();
    Image* cover = image(popup, Color(0.2f, 0.6f, 0.3f, 1));
    image(box(popup, "Button", {0, 0}, {400, 200}), Color(1, 1, 1, 0.5f));

    struct Case {
        const char* name;
        std::function<void()> set;
        int drawnUnder;  // of the picture and the label (the cover and the button are fills, not counted)
    };
    const Case cases[] = {
        {"opaque cover: only it and what is on it", [&] {}, 0},
        {"a cover that lets some through hides nothing", [&] { cover->color.a = 0.98f; }, 2},
        {"a cover under a fading group hides nothing",
         [&] {
             cover->color.a = 1;
             popup->addComponent<CanvasGroup>()->alpha = 0.5f;
         },
         2},
        {"a cover short of the screen's edge hides nothing",
         [&] {
             popup->getComponent<CanvasGroup>()->alpha = 1;
             popup->rect.sizeDelta = {0, -10};
         },
         2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.set();
        auto shot = draw();
        EXPECT_EQ(renderer->stats().draws, k.drawnUnder);
        // Left out, what is under the cover changes no pixel.
        pic->setActive(false);
        label->object()->setActive(false);
        auto alone = draw();
        pic->setActive(true);
        label->object()->setActive(true);
        if (k.drawnUnder == 0) {
            for (int y = 0; y < H; y += 5)
                for (int x = 0; x < W; x += 5) ASSERT_EQ(at(*shot, x, y), at(*alone, x, y)) << x << ", " << y;
        }
    }
}

TEST_F(UiRender, ALabelIsRenderedOnceThroughFadesColoursAndGrowsAndLooksTheSameAtRest) {
    SceneObject* c = canvas();
    SceneObject* holder = box(c, "Holder", {0, 0}, {900, 400});
    auto* t = box(holder, "Label", {0, 0}, {900, 300})->addComponent<Text>();
    t->text = "Well done";
    t->fontSize = 120;
    t->alignment = TextAnchor::MiddleCenter;
    auto rendered = [&] { return renderer->text().rendered(); };

    draw();
    const uint64_t first = rendered();
    // A fade in and a change of colour.
    for (int i = 0; i <= 10; ++i) {
        t->color = Color(1, 0.1f * i, 0, 0.1f * i);
        draw();
    }
    EXPECT_EQ(rendered(), first) << "colour and alpha are applied to the rendered text";

    // A grow from a tenth of the size, one new size every frame, then still.
    const uint64_t beforeGrow = rendered();
    for (int i = 1; i <= 12; ++i) {
        holder->rect.localScale = {0.1f + 0.075f * i, 0.1f + 0.075f * i};
        draw();
    }
    EXPECT_LE(rendered() - beforeGrow, 2u) << "the grow draws one label scaled";
    std::shared_ptr<Texture> atRest;
    for (int i = 0; i < 3; ++i) atRest = draw();

    // At rest it is exactly what a label drawn at that size from the start shows.
    auto fresh = Renderer::createHeadless(W, H);
    ui::layout();
    fresh->beginFrame(Color::black());
    ui::render(*fresh);
    auto want = fresh->capture();
    fresh->endFrame();
    ASSERT_EQ(atRest->byteSize(), want->byteSize());
    EXPECT_EQ(std::memcmp(atRest->data(), want->data(), want->byteSize()), 0);
}
