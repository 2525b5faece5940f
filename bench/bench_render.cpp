// Renderer cost of a 1080x1920 portrait UI frame in the headless (software) renderer.
//
// "Engine" draws the scene of RenderBenchScene.h through eng::Renderer (texture cache, baked tints
// and scales, cached text labels). "Plain" is what a straightforward SDL2 program does with the same
// pictures: one SDL texture per picture, SDL_RenderCopy per sprite (nine pieces per sliced panel)
// with colour and alpha modulation set on every draw, labels rendered once and blitted. Both run on
// their own software renderer into their own 1080x1920 surface, the drawing flushed every frame.
//
// BM_EngineVsPlain alternates the two, frame by frame, in one run, and reports both medians and their
// ratio (targets: engine median under 8 ms, ratio below 1). BM_EngineScratching adds a picture whose
// scratch mask changes every frame; BM_EngineFadingIn has every image fade and grow in, a new alpha
// and size each frame (nothing of them can be baked); BM_EngineColdStart shows the first frames of a
// new renderer, when uploads and baking happen.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

#include "bench/Timing.h"
#include "bench/PlainSdlLoop.h"
#include "bench/RenderBenchScene.h"

namespace {

using benchutil::Clock;
using benchutil::msSince;
using benchutil::median;

benchscene::Variant g_variant = benchscene::Variant::Scaled;

const benchscene::Scene& scene() {
    static benchscene::Scene native = benchscene::makeScene(benchscene::Variant::Native);
    static benchscene::Scene scaled = benchscene::makeScene(benchscene::Variant::Scaled);
    return g_variant == benchscene::Variant::Native ? native : scaled;
}


struct EngineLoop {
    std::unique_ptr<eng::Renderer> renderer = eng::Renderer::createHeadless(1080, 1920);
    void frame() {
        renderer->beginFrame(eng::Color::black());
        benchscene::draw(*renderer, scene());
        renderer->endFrame();
    }
};

std::map<std::string, double> g_report;

void BM_EngineVsPlain(benchmark::State& state) {
    g_variant = static_cast<benchscene::Variant>(state.range(0));
    const std::string name = g_variant == benchscene::Variant::Native ? "native" : "scaled";
    EngineLoop engine;
    benchscene::PlainLoop plain(scene());
    for (int i = 0; i < 5; ++i) {  // warm-up: uploads, bakes, glyph caches
        engine.frame();
        plain.frame();
    }
    std::vector<double> e, p;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine.frame();
        e.push_back(msSince(t0));
        t0 = Clock::now();
        plain.frame();
        p.push_back(msSince(t0));
    }
    const double me = median(e), mp = median(p);
    state.counters["engine_ms"] = me;
    state.counters["plain_ms"] = mp;
    state.counters["ratio"] = mp > 0 ? me / mp : 0;
    const auto& st = engine.renderer->stats();
    state.counters["baked_draws"] = st.bakedDraws;
    state.counters["modulated_draws"] = st.modulatedDraws;
    g_report[name + " engine"] = me;
    g_report[name + " plain"] = mp;
}
// Arg 0: native sizes; 1: scaled canvas.
BENCHMARK(BM_EngineVsPlain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The engine with baking switched off: only the texture and label caches help.
void BM_EngineWithoutBaking(benchmark::State& state) {
    g_variant = benchscene::Variant::Scaled;
    EngineLoop engine;
    engine.renderer->setBaking(false);
    for (int i = 0; i < 5; ++i) engine.frame();
    std::vector<double> e;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine.frame();
        e.push_back(msSince(t0));
    }
    state.counters["median_ms"] = median(e);
    g_report["unbaked"] = median(e);
}
BENCHMARK(BM_EngineWithoutBaking)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The scaled scene with the task picture shown through a scratch mask that a brush stroke changes
// every frame (the scratch mode): the mask's block is recomposed and the baked picture refreshed in
// place, instead of drawing the whole picture scaled and blended each frame.
void BM_EngineScratching(benchmark::State& state) {
    g_variant = benchscene::Variant::Scaled;
    EngineLoop engine;
    const auto& s = scene();
    auto mask = eng::Texture::create(s.picture->texture()->width(), s.picture->texture()->height());
    mask->apply();
    auto material = eng::Material::create(eng::MaterialKind::AlphaMask);
    material->setTexture(eng::Material::kAlpha, mask);
    std::vector<eng::Color> brush(48 * 48, eng::Color::white());
    int step = 0;
    auto frame = [&] {
        mask->setPixels(40 + (step * 7) % 600, 100 + (step * 3) % 500, 48, 48, brush);
        mask->apply();
        ++step;
        engine.renderer->beginFrame(eng::Color::black());
        benchscene::draw(*engine.renderer, s);
        engine.renderer->fillRect(s.pictureRect, eng::Color(0.4f, 0.4f, 0.45f, 1));  // the cover
        engine.renderer->drawSprite(*s.picture, s.pictureRect, eng::Color::white(), material.get());
        engine.renderer->endFrame();
    };
    for (int i = 0; i < 5; ++i) frame();
    std::vector<double> e;
    for (auto _ : state) {
        auto t0 = Clock::now();
        frame();
        e.push_back(msSince(t0));
    }
    state.counters["median_ms"] = median(e);
    state.counters["refreshes"] = engine.renderer->stats().refreshes;
    g_report["scratching"] = median(e);
}
BENCHMARK(BM_EngineScratching)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The scaled scene appearing: every image fades in and grows from 60% to its size over 30 frames,
// over and over (a screen of tiles or a popup coming in); background, picture and labels hold still.
void BM_EngineFadingIn(benchmark::State& state) {
    g_variant = benchscene::Variant::Scaled;
    EngineLoop engine;
    const auto& s = scene();
    eng::TextStyle style;
    style.font = benchscene::kFont;
    style.size = s.labelSize;
    style.alignH = eng::TextAlignH::Center;
    style.alignV = eng::TextAlignV::Middle;
    int step = 0;
    auto frame = [&] {
        const float t = float(step++ % 30) / 29.f;
        eng::Renderer& r = *engine.renderer;
        r.beginFrame(eng::Color::black());
        r.drawSprite(*s.background, {0, 0, 1080, 1920});
        r.drawSprite(*s.picture, s.pictureRect);
        const float k = 0.6f + 0.4f * t;
        for (const auto& img : s.images) {
            const eng::Rect d{img.dst.x + img.dst.w * (1 - k) / 2, img.dst.y + img.dst.h * (1 - k) / 2, img.dst.w * k,
                              img.dst.h * k};
            eng::Color c = img.tint;
            c.a *= std::max(t, 0.05f);
            r.drawSprite(*img.sprite, d, c);
        }
        for (const auto& l : s.labels) {
            style.color = l.colour;
            r.drawText(l.text, style, l.box);
        }
        r.endFrame();
    };
    for (int i = 0; i < 5; ++i) frame();
    std::vector<double> e;
    for (auto _ : state) {
        auto t0 = Clock::now();
        frame();
        e.push_back(msSince(t0));
    }
    state.counters["median_ms"] = median(e);
    g_report["fading"] = median(e);
}
BENCHMARK(BM_EngineFadingIn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// First six frames of a fresh renderer (scaled scene): uploads and labels (frame 1), baking (from
// frame 3, spread over frames), then steady state.
void BM_EngineColdStart(benchmark::State& state) {
    g_variant = benchscene::Variant::Scaled;
    std::vector<double> f[6];
    for (auto _ : state) {
        EngineLoop engine;
        for (int i = 0; i < 6; ++i) {
            auto t0 = Clock::now();
            engine.frame();
            f[i].push_back(msSince(t0));
        }
    }
    for (int i = 0; i < 6; ++i) state.counters["frame" + std::to_string(i + 1) + "_ms"] = median(f[i]);
}
BENCHMARK(BM_EngineColdStart)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* v : {"native", "scaled"}) {
        double e = g_report[std::string(v) + " engine"], p = g_report[std::string(v) + " plain"];
        if (p > 0)
            std::printf("render 1080x1920 (%s): engine median %.2f ms, plain SDL loop median %.2f ms, ratio %.2f "
                        "(targets: < 8 ms, ratio < 1)\n",
                        v, e, p, e / p);
    }
    if (g_report.count("unbaked")) std::printf("engine without baking (scaled): %.2f ms\n", g_report["unbaked"]);
    if (g_report.count("fading"))
        std::printf("engine, scaled scene with every image fading and growing in: %.2f ms\n", g_report["fading"]);
    if (g_report.count("scratching"))
        std::printf("engine, scaled scene with a picture scratched every frame: %.2f ms\n", g_report["scratching"]);
    return 0;
}
