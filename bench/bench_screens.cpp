// Every screen of the game drawn frame after frame as a phone draws it, headless at 1080x1920 on the
// bundled sample: the start menu, the category list left alone and flung, a board while its letters
// come in, the hints popup, and the win popup in both forms (the full one with its rays, fireworks
// and stars, and the simplified one).
//
// Each benchmark is one frame an iteration, timed in two parts: the render pass (begin to end of the
// frame in the renderer) as the manual time, and the whole frame. Counters give the render pass's
// median, 90th percentile and worst (`render_*_ms`) and the whole frame's median and worst
// (`frame_median_ms`, `frame_max_ms`). Target: every render pass of every screen under 8 ms.
// BM_BoardLabelRenders counts the labels rendered in a board's first 50 frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BoardBench.h"
#include "engine/app/Application.h"
#include "engine/core/Frame.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Ui.h"
#include "game/board/Letter.h"
#include "game/board/LetterField.h"
#include "game/board/LetterOps.h"
#include "game/board/LevelManager.h"
#include "game/board/UIManager.h"
#include "game/save/SaveManager.h"
#include "game/start/DataManager.h"
#include "game/ui/MainMenuManager.h"


namespace {

using boardbench::FrameTimes;
using boardbench::timedFrame;

void frames(int n) {
    for (int i = 0; i < n; ++i) timedFrame();
}

void report(benchmark::State& state, std::vector<FrameTimes> t) {
    if (t.empty()) return;
    std::vector<double> r, w;
    for (auto& f : t) {
        r.push_back(f.render * 1000);
        w.push_back(f.whole * 1000);
    }
    std::sort(r.begin(), r.end());
    std::sort(w.begin(), w.end());
    state.counters["render_median_ms"] = r[r.size() / 2];
    state.counters["render_p90_ms"] = r[r.size() * 9 / 10];
    state.counters["render_max_ms"] = r.back();
    state.counters["frame_median_ms"] = w[w.size() / 2];
    state.counters["frame_max_ms"] = w.back();
}

// The start menu with the game data ready, made once.
DataManager* startMenu() {
    static DataManager* dm = [] {
        boardbench::startApplication("screens", 5);
        eng::scenes::load(0);
        eng::World::get().runDeferred();
        for (int i = 0; i < 600; ++i) {
            eng::Application::get().frame(false);
            if (DataManager::Instance && DataManager::Instance->isDataReady() &&
                !eng::World::get().findPath("Canvas/LoadingScreen"))
                return DataManager::Instance;
        }
        std::abort();
    }();
    return dm;
}

void toStartMenu() {
    startMenu();
    if (eng::scenes::activeIndex() != 0) {
        eng::scenes::load(0);
        eng::World::get().runDeferred();
    }
    frames(30);
}

// A board of the first category at its first level, its letters already in.
UIManager* toBoard(bool settle = true) {
    DataManager* dm = startMenu();
    boardbench::openBoard(*dm, "Animals");
    if (settle)
        for (int i = 0; i < 600 && LevelManager::isPaused; ++i) timedFrame();
    return eng::World::get().findObjectOfType<UIManager>();
}

// Fills the answer letter by letter, as taps would, the last one through its button.
void solve(UIManager* board) {
    const std::vector<Letter*> order = boardbench::answerLetters(*board);
    for (size_t i = 0; i + 1 < order.size(); ++i) Common::LetterClick(order[i], board->fields());
    if (!order.empty())
        if (eng::Button* b = order.back()->button()) b->press();
}

void BM_StartMenu(benchmark::State& state) {
    toStartMenu();
    std::vector<FrameTimes> t;
    for (auto _ : state) {
        t.push_back(timedFrame());
        state.SetIterationTime(t.back().render);
    }
    report(state, std::move(t));
}
BENCHMARK(BM_StartMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(240);

// arg 0: left alone; 1: flung up and down again and again (a drag of 700 pixels over 8 frames, then
// 40 frames of the list moving on by itself).
void BM_CategoryList(benchmark::State& state) {
    toStartMenu();
    eng::World::get().findObjectOfType<MainMenuManager>()->PlayHandler();
    frames(120);
    std::vector<FrameTimes> t;
    int i = 0;
    for (auto _ : state) {
        if (state.range(0) == 1) {
            const int k = i++ % 48;
            const float dy = (i / 48) % 2 ? 700.f : -700.f;
            eng::Input& in = eng::Input::get();
            const eng::Vec2 at{540, dy < 0 ? 1500.f : 500.f};
            if (k == 0) in.pointerPress(at);
            else if (k < 8) in.pointerMove({at.x, at.y + dy * k / 8});
            else if (k == 8) in.pointerRelease({at.x, at.y + dy});
        }
        t.push_back(timedFrame());
        state.SetIterationTime(t.back().render);
    }
    report(state, std::move(t));
}
BENCHMARK(BM_CategoryList)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(240);

// The first frames of a board: the picture slides in, the letters grow and fade in one by one.
void BM_BoardFadeIn(benchmark::State& state) {
    toBoard(false);
    std::vector<FrameTimes> t;
    for (auto _ : state) {
        if (!LevelManager::isPaused) toBoard(false);
        t.push_back(timedFrame());
        state.SetIterationTime(t.back().render);
    }
    report(state, std::move(t));
}
BENCHMARK(BM_BoardFadeIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(240);

// Labels rendered (rasterised) in the first 50 frames of a board, its letters fading and growing in.
void BM_BoardLabelRenders(benchmark::State& state) {
    for (auto _ : state) {
        toBoard(false);
        const uint64_t before = eng::Application::get().renderer()->text().rendered();
        frames(50);
        state.counters["label_renders"] = double(eng::Application::get().renderer()->text().rendered() - before);
    }
}
BENCHMARK(BM_BoardLabelRenders)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HintsPopup(benchmark::State& state) {
    UIManager* board = toBoard();
    if (eng::Button* b = board ? board->hintsButton.get() : nullptr) b->press();
    if (!eng::World::get().findPath("Canvas/HintsPopup", true)) {
        state.SkipWithError("no hints popup");
        return;
    }
    std::vector<FrameTimes> t;
    for (auto _ : state) {
        t.push_back(timedFrame());
        state.SetIterationTime(t.back().render);
    }
    report(state, std::move(t));
}
BENCHMARK(BM_HintsPopup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(240);

// arg 0: the full win popup; 1: the simplified one. From the last letter on, its whole show.
void BM_WinPopup(benchmark::State& state) {
    DataManager* dm = startMenu();
    dm->simplifiedWinPopup = state.range(0) == 1;
    UIManager* board = toBoard();
    if (!board) {
        state.SkipWithError("no board");
        return;
    }
    solve(board);
    std::vector<FrameTimes> t;
    for (auto _ : state) {
        t.push_back(timedFrame());
        state.SetIterationTime(t.back().render);
    }
    if (!eng::World::get().findPath(state.range(0) == 1 ? "Canvas/SimpleWinPopup" : "Canvas/WinPopup", true))
        state.SkipWithError("the win popup did not open");
    dm->simplifiedWinPopup = false;
    report(state, std::move(t));
}
BENCHMARK(BM_WinPopup)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(360);

}  // namespace

BENCHMARK_MAIN();
