// The picture modes in headless mode at 1080x1920, on the sample game's content.
//
// - BM_Scratch_Update / BM_Scratch_Render: one frame of the scratch board while a finger drags over
//   the picture, zigzagging across it (14 pixels a frame) so every frame stamps fresh cover away; the
//   cover is renewed, untimed, whenever the finger has swept the whole picture. Update is input,
//   starts, updates (the brush stamped into the mask and the mask applied), tasks, layout and the
//   end-of-frame work; render is the render pass, which recomposes the masked picture's changed block
//   and uploads it. Targets: update under 1 ms, render under 8 ms. Time is the mean; counters give
//   the median, the 90th percentile and the worst frame.
// - BM_TextureScaler_Bilinear/N: bilinear 1024x1024 to 2048x2048 on N threads (N = 0: every core,
//   the scaler's own choice). BM_TextureScaler_AllCoresVsOne times one thread and every core
//   alternately in one run and reports `speedup` and `cores`.
// - BM_Pixelate_AnimationRender: the render pass of the pixelate board while purchases play their
//   coarsen-then-sharpen animation one after another (a new cell count every few frames).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench/BoardBench.h"
#include "engine/app/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Ui.h"
#include "game/board/LevelManager.h"
#include "game/board/UIManager.h"
#include "game/modes/ErasureManager.h"
#include "game/modes/PixelManager.h"
#include "game/modes/TextureScaler.h"
#include "game/save/SaveManager.h"
#include "game/start/DataManager.h"

using boardbench::Clock;
using boardbench::frameCounters;
using boardbench::secondsSince;

namespace {

DataManager* gameData() {
    static DataManager* dm = boardbench::startGameData("modes", 3, [](DataManager& d) {
        d.pixelateCost = 20;
        d.erasureCost = 5;
        d.pen = eng::resources::texture("UI/pen");
    });
    DataManager::coins = 1 << 30;
    return dm;
}

// Opens the board on the category's first level, as new.
void openBoard(const char* category) {
    boardbench::openBoard(*gameData(), category);
    while (LevelManager::isPaused) eng::Application::get().frame(true);
}

double updateAndLayout() {
    auto t0 = Clock::now();
    eng::Time::advance(1.f / 60.f);
    eng::EventSystem::get().process();
    eng::World& w = eng::World::get();
    w.runStarts();
    w.runUpdates();
    eng::tasks::resume(eng::tasks::Phase::Frame);
    eng::ui::layout();
    eng::tasks::resume(eng::tasks::Phase::EndOfFrame);
    eng::Input::get().endFrame();
    w.runDeferred();
    return secondsSince(t0);
}

double render() {
    eng::Renderer* r = eng::Application::get().renderer();
    auto t0 = Clock::now();
    r->beginFrame(eng::Color::black());
    eng::ui::render(*r);
    r->endFrame();
    return secondsSince(t0);
}

// A finger zigzagging over the picture of the scratch board, the scratch point inside it.
class Zigzag {
public:
    void start() {
        UIManager* board = eng::World::get().findObjectOfType<UIManager>();
        mode_ = board->taskImage->getComponent<ErasureManager>();
        const eng::Rect r = board->taskImage->object()->rect.screenRect;
        const float up = mode_->penOffest.y * eng::Camera::pixelsPerUnit();
        x0_ = r.x + 20;
        x1_ = r.x + r.w - 20;
        y0_ = r.y + up + 10;
        y1_ = r.y + r.h + up - 40;
        p_ = {x0_, y0_};
        dir_ = 1;
        eng::Input::get().pointerPress(p_);
    }
    // Moves the finger for the next frame; renews the cover after a whole sweep.
    void next() {
        p_.x += 14 * dir_;
        if (p_.x > x1_ || p_.x < x0_) {
            dir_ = -dir_;
            p_.x = std::clamp(p_.x, x0_, x1_);
            p_.y += 60;
            if (p_.y > y1_) {
                p_.y = y0_;
                mode_->maskTexture->fill(eng::Color::clear());
                mode_->maskTexture->apply();
            }
        }
        eng::Input::get().pointerMove(p_);
    }

private:
    ErasureManager* mode_ = nullptr;
    float x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0, dir_ = 1;
    eng::Vec2 p_;
};

void BM_Scratch_Update(benchmark::State& state) {
    openBoard("Food");
    Zigzag finger;
    finger.start();
    std::vector<double> times;
    for (auto _ : state) {
        finger.next();
        times.push_back(updateAndLayout());
        state.SetIterationTime(times.back());
        render();
    }
    eng::Input::get().pointerRelease({0, 0});
    frameCounters(state, std::move(times));
}
BENCHMARK(BM_Scratch_Update)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

void BM_Scratch_Render(benchmark::State& state) {
    openBoard("Food");
    Zigzag finger;
    finger.start();
    std::vector<double> times;
    for (auto _ : state) {
        finger.next();
        updateAndLayout();
        times.push_back(render());
        state.SetIterationTime(times.back());
    }
    eng::Input::get().pointerRelease({0, 0});
    frameCounters(state, std::move(times));
}
BENCHMARK(BM_Scratch_Render)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

std::shared_ptr<eng::Texture> scalerSource() {
    static std::shared_ptr<eng::Texture> src = [] {
        auto t = eng::Texture::create(1024, 1024, "source");
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
                t->setPixel32(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y), 255});
        return t;
    }();
    return src;
}

double scaleOnce(int threads) {
    auto t = scalerSource()->clone();
    TextureScaler::processorCountOverride = threads;
    auto t0 = Clock::now();
    TextureScaler::Bilinear(*t, 2048, 2048);
    const double s = secondsSince(t0);
    TextureScaler::processorCountOverride = 0;
    benchmark::DoNotOptimize(t->data());
    return s;
}

void BM_TextureScaler_Bilinear(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) state.SetIterationTime(scaleOnce(threads));
    state.counters["threads"] = threads ? threads : TextureScaler::ProcessorCount();
}
BENCHMARK(BM_TextureScaler_Bilinear)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_TextureScaler_AllCoresVsOne(benchmark::State& state) {
    std::vector<double> one, all;
    for (auto _ : state) {
        one.push_back(scaleOnce(1));
        all.push_back(scaleOnce(0));
        state.SetIterationTime(all.back());
    }
    std::sort(one.begin(), one.end());
    std::sort(all.begin(), all.end());
    const double m1 = one[one.size() / 2], mAll = all[all.size() / 2];
    state.counters["one_thread_ms"] = m1 * 1000;
    state.counters["all_cores_ms"] = mAll * 1000;
    state.counters["speedup"] = m1 / mAll;
    state.counters["cores"] = TextureScaler::ProcessorCount();
}
BENCHMARK(BM_TextureScaler_AllCoresVsOne)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_Pixelate_AnimationRender(benchmark::State& state) {
    openBoard("Fruit");
    PixelManager* mode = eng::World::get().findObjectOfType<UIManager>()->taskImage->getComponent<PixelManager>();
    std::vector<double> times;
    for (auto _ : state) {
        // Purchases from the first stage, one after another; a fresh board after the last.
        if (!mode->pixelateButton->interactable && mode->openedPics < PixelManager::kLastStage) {
            // animating
        } else if (mode->openedPics >= PixelManager::kLastStage) {
            state.PauseTiming();
            openBoard("Fruit");
            mode = eng::World::get().findObjectOfType<UIManager>()->taskImage->getComponent<PixelManager>();
            state.ResumeTiming();
            mode->OnButtonClick();
        } else {
            mode->OnButtonClick();
        }
        updateAndLayout();
        times.push_back(render());
        state.SetIterationTime(times.back());
    }
    frameCounters(state, std::move(times));
}
BENCHMARK(BM_Pixelate_AnimationRender)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
