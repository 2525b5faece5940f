// Frame cost of a 1080x1920 UI scene in headless mode: the frame without drawing, and drawing.
//
// The scene is the portrait board of bench/RenderBenchScene.h built from UI objects (96 in all): a
// root canvas with a scaler, a stretched background image, the task picture, 48 letter tiles placed by
// a grid layout, 4 top-bar panels placed by a horizontal layout (buttons), 8 more panels, and 30 text
// labels; a third of the tiles tinted in the level colour, a third half transparent.
//
//  - BM_UpdateAndLayout: a whole frame without drawing: event system, starts, every-frame updates,
//    tasks, the layout pass, end-of-frame and deferred work and the layout after it (target: under
//    0.5 ms).
//  - BM_Render: ui::render through the headless renderer, begin to end of frame (target: median
//    under 8 ms).
//  - BM_RenderVsPlainSdl: the UI render pass and a plain SDL2 software-renderer loop drawing the same
//    sprites with colour and alpha modulation set on every draw and pre-rendered labels, frame by
//    frame in one run; reports both medians and their ratio (target: below 1).
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

#include "bench/Timing.h"
#include "bench/PlainSdlLoop.h"
#include "bench/RenderBenchScene.h"
#include "engine/core/Frame.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/render/Png.h"
#include "engine/ui/Ui.h"

namespace {

using benchutil::Clock;
using benchutil::msSince;
using benchutil::median;
const benchscene::Scene& scene() {
    static benchscene::Scene s = benchscene::makeScene(benchscene::Variant::Scaled);
    return s;
}

// An object placed at a screen rectangle (pixels, top-left) of a scale-1 canvas.
eng::SceneObject* placed(eng::SceneObject* parent, const char* name, const eng::Rect& r) {
    eng::SceneObject* o = parent->addChild(name);
    o->rect.anchorMin = o->rect.anchorMax = {0, 1};
    o->rect.pivot = {0, 1};
    o->rect.anchoredPosition = {r.x, -r.y};
    o->rect.sizeDelta = {r.w, r.h};
    return o;
}

int g_objects = 0;

void buildScene() {
    using namespace eng;
    World::get().reset();
    ui::reset();
    Input::get().reset();
    Time::reset();
    Screen::width = 1080;
    Screen::height = 1920;
    const auto& s = scene();
    SceneObject* canvas = World::get().create("Canvas");
    canvas->addComponent<Canvas>();
    canvas->addComponent<CanvasScaler>();
    SceneObject* bg = canvas->addChild("Background");
    bg->rect.stretch();
    bg->addComponent<Image>()->sprite = s.background;
    placed(canvas, "Picture", s.pictureRect)->addComponent<Image>()->sprite = s.picture;

    // Tiles: 8 columns from (30, 1230), cells 125x100, 5 and 8 apart.
    SceneObject* grid = placed(canvas, "Letters", {30, 1230, 8 * 130 - 5, 6 * 108 - 8});
    auto* g = grid->addComponent<GridLayoutGroup>();
    g->cellSize = {125, 100};
    g->spacing = {5, 8};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 8;
    // Top bar: four panels 245 wide, 20 apart, from x = 20.
    SceneObject* bar = placed(canvas, "TopBar", {20, 40, 4 * 265 - 20, 110});
    auto* h = bar->addComponent<HorizontalLayoutGroup>();
    h->spacing = 20;
    h->childControlWidth = h->childControlHeight = false;
    h->childForceExpandWidth = h->childForceExpandHeight = false;
    int panel = 0;
    for (const auto& img : s.images) {
        SceneObject* o;
        if (!img.sprite->hasBorder()) {
            o = grid->addChild("Letter");
        } else if (panel++ < 4) {
            o = bar->addChild("Button");
            o->rect.sizeDelta = {img.dst.w, img.dst.h};
            o->addComponent<Button>();
        } else {
            o = placed(canvas, "Panel", img.dst);
        }
        auto* i = o->addComponent<Image>();
        i->sprite = img.sprite;
        i->color = img.tint;
    }
    for (const auto& l : s.labels) {
        auto* t = placed(canvas, "Label", l.box)->addComponent<Text>();
        t->text = l.text;
        t->fontSize = s.labelSize;
        t->alignment = TextAnchor::MiddleCenter;
        t->color = l.colour;
    }
    g_objects = 0;
    std::function<void(SceneObject*)> count = [&](SceneObject* o) {
        ++g_objects;
        for (auto& c : o->children()) count(c.get());
    };
    count(canvas);
}

void renderFrame(eng::Renderer& r) {
    r.beginFrame(eng::Color::black());
    eng::ui::render(r);
    r.endFrame();
}

// One frame in the engine's order, drawn through `r` when given; `renderMs` receives the drawing's
// share.
void frame(eng::Renderer* r = nullptr, double* renderMs = nullptr) {
    eng::FramePhases phases = eng::ui::framePhases();
    if (r) phases.render = [&] {
        auto t0 = Clock::now();
        renderFrame(*r);
        if (renderMs) *renderMs = msSince(t0);
    };
    eng::runFrame(1.f / 60.f, phases, r != nullptr);
}


void BM_UpdateAndLayout(benchmark::State& state) {
    buildScene();
    for (int i = 0; i < 3; ++i) frame();
    std::vector<double> t;
    for (auto _ : state) {
        auto t0 = Clock::now();
        frame();
        t.push_back(msSince(t0));
    }
    state.counters["objects"] = g_objects;
    state.counters["median_ms"] = median(t);
    eng::World::get().reset();
}
BENCHMARK(BM_UpdateAndLayout)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_Render(benchmark::State& state) {
    buildScene();
    auto renderer = eng::Renderer::createHeadless(1080, 1920);
    for (int i = 0; i < 5; ++i) frame(renderer.get());  // uploads, bakes, label caches
    if (const char* shot = std::getenv("LEXIPIC_BENCH_SHOT")) {
        renderer->beginFrame(eng::Color::black());
        eng::ui::render(*renderer);
        if (auto tex = renderer->capture()) eng::files::writeAtomic(shot, eng::encodePng(*tex));
        renderer->endFrame();
    }
    std::vector<double> t;
    for (auto _ : state) {
        auto t0 = Clock::now();
        renderFrame(*renderer);
        t.push_back(msSince(t0));
    }
    state.counters["median_ms"] = median(t);
    state.counters["draws"] = renderer->stats().draws;
    state.counters["baked_draws"] = renderer->stats().bakedDraws;
    eng::World::get().reset();
}
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RenderVsPlainSdl(benchmark::State& state) {
    buildScene();
    auto renderer = eng::Renderer::createHeadless(1080, 1920);
    benchscene::PlainLoop plain(scene());
    for (int i = 0; i < 5; ++i) {
        frame(renderer.get());
        plain.frame();
    }
    std::vector<double> whole, render, sdl;
    for (auto _ : state) {
        auto t0 = Clock::now();
        double drawn = 0;
        frame(renderer.get(), &drawn);
        render.push_back(drawn);
        whole.push_back(msSince(t0));
        t0 = Clock::now();
        plain.frame();
        sdl.push_back(msSince(t0));
    }
    const double r = median(render), f = median(whole), p = median(sdl);
    state.counters["render_ms"] = r;
    state.counters["frame_ms"] = f;
    state.counters["plain_sdl_ms"] = p;
    state.counters["render_ratio"] = p > 0 ? r / p : 0;
    state.counters["frame_ratio"] = p > 0 ? f / p : 0;
    eng::World::get().reset();
}
BENCHMARK(BM_RenderVsPlainSdl)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
