// The game board in headless mode at 1080x1920, on the sample game's content.
//
// - BM_BoardFadeIn_UpdateLayout / BM_BoardFadeIn_Render: one frame of the board while its letters
//   appear (a fresh board is opened whenever the letters are all in): the whole frame but drawing
//   (input, starts, updates, tasks, layout, end-of-frame and deferred work, the second layout), and
//   the render pass through the headless renderer, timed separately. A cycle is ~56 frames: the picture slides and turns in (~33 frames, every draw of it
//   a new size), the 16 tiles grow and fade in one after another, then a few still frames. Time is
//   the mean; counters give the median, the 90th percentile and the worst frame.
// - BM_LastTapToNextBoard: with `withoutWinPopup` on, from the tap on the last letter of a filled
//   answer to the next level's board accepting input, every frame rendered. Wall time; the counters:
//   `gameSeconds`, the game time that passes (the letters' appearance is timed in game seconds, so
//   on a device this is what the player waits), and `boardBuiltMs`, the wall time until the next
//   board exists (completion, save, scene load and its first frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "game/board/LetterOps.h"
#include "game/board/Letter.h"
#include "game/board/LetterField.h"
#include "game/board/LevelManager.h"
#include "game/board/UIManager.h"
#include "game/start/DataManager.h"
#include "game/save/SaveManager.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Median, 90th percentile and worst of per-frame times (seconds), as millisecond counters.
void frameCounters(benchmark::State& state, std::vector<double> t) {
    if (t.empty()) return;
    std::sort(t.begin(), t.end());
    state.counters["median_ms"] = t[t.size() / 2] * 1000;
    state.counters["p90_ms"] = t[t.size() * 9 / 10] * 1000;
    state.counters["max_ms"] = t.back() * 1000;
}

// The application with the game data ready, created once.
DataManager* gameData() {
    static DataManager* dm = [] {
        eng::log::setQuiet(true);
        std::string dir = (fs::temp_directory_path() / "lexipic-bench-board-XXXXXX").string();
        if (!mkdtemp(dir.data())) std::abort();
        eng::app::Options o;
        o.headless = true;
        o.width = 1080;
        o.height = 1920;
        o.seed = 3;
        o.dataDir = dir;
        o.assetsDir = std::string(LEXIPIC_SOURCE_DIR) + "/assets";
        std::string error;
        if (!eng::Application::get().init(o, error)) std::abort();
        eng::SceneObject* menu = eng::World::get().create("Menu");
        menu->tag = "main_canvas";
        menu->addComponent<eng::Canvas>();
        eng::SceneObject* obj = eng::World::get().create("GameData");
        obj->setActive(false);
        auto* d = obj->addComponent<DataManager>();
        d->Languages = {"english"};
        d->fullLettersCount = 16;
        d->solveTaskCost = 90;
        d->defaultWinReward = 10;
        d->colors = {eng::Color::rgba(0xFF5E5BFF), eng::Color::rgba(0x3D7BFFFF), eng::Color::rgba(0x2EBD6BFF)};
        obj->setActive(true);
        for (int i = 0; i < 600 && !d->isDataReady(); ++i) eng::Application::get().frame(false);
        if (!d->isDataReady()) std::abort();
        d->currentDir = "Animals";
        return d;
    }();
    return dm;
}

void openBoard() {
    eng::scenes::load(1);
    eng::World::get().runDeferred();
    eng::ui::layout();
}

// One drawn frame in the engine's order, timed in two parts: drawing, and everything else (seconds).
struct FrameTimes {
    double work = 0;
    double draw = 0;
};
FrameTimes timedFrame() {
    eng::Renderer* r = eng::Application::get().renderer();
    FrameTimes t;
    eng::FramePhases phases = eng::ui::framePhases();
    phases.render = [&] {
        auto t0 = Clock::now();
        r->beginFrame(eng::Color::black());
        eng::ui::render(*r);
        r->endFrame();
        t.draw = secondsSince(t0);
    };
    auto t0 = Clock::now();
    eng::runFrame(1.f / 60.f, phases, true);
    t.work = secondsSince(t0) - t.draw;
    return t;
}

void BM_BoardFadeIn_UpdateLayout(benchmark::State& state) {
    gameData();
    openBoard();
    std::vector<double> times;
    for (auto _ : state) {
        if (!LevelManager::isPaused) openBoard();
        times.push_back(timedFrame().work);
        state.SetIterationTime(times.back());
    }
    frameCounters(state, std::move(times));
}
BENCHMARK(BM_BoardFadeIn_UpdateLayout)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_BoardFadeIn_Render(benchmark::State& state) {
    gameData();
    openBoard();
    std::vector<double> times;
    for (auto _ : state) {
        if (!LevelManager::isPaused) openBoard();
        times.push_back(timedFrame().draw);
        state.SetIterationTime(times.back());
    }
    frameCounters(state, std::move(times));
}
BENCHMARK(BM_BoardFadeIn_Render)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_LastTapToNextBoard(benchmark::State& state) {
    DataManager* dm = gameData();
    dm->withoutWinPopup = true;
    double gameSeconds = 0, boardBuiltMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dm->saveInstance()->SetDirectoryState(std::make_shared<LevelInfo>("Animals", 1));
        openBoard();
        while (LevelManager::isPaused) eng::Application::get().frame(true);
        UIManager* board = eng::World::get().findObjectOfType<UIManager>();
        // Fill every field but the last with the right letters, as taps would.
        std::vector<char32_t> answer = LevelManager::rightAnswerList;
        const auto& letters = board->letters();
        Letter* last = nullptr;
        size_t placed = 0, needed = board->fields().size();
        for (char32_t c : answer) {
            if (c == U' ' || c == U'_') continue;
            for (auto& l : letters) {
                if (!l->interactable() || l->text().empty()) continue;
                if (l->text() != std::string(1, char(std::toupper(char(c))))) continue;
                if (++placed == needed) last = l.get();
                else Common::LetterClick(l.get(), board->fields());
                break;
            }
        }
        if (!last) std::abort();
        const double start = eng::Time::time;
        state.ResumeTiming();

        eng::Ref<UIManager> old(board);
        const auto tap = Clock::now();
        double built = -1;
        if (eng::Button* b = last->button()) b->press();
        for (;;) {
            eng::Application::get().frame(true);
            const bool next = old.wasDestroyed() && eng::World::get().findObjectOfType<UIManager>();
            if (next && built < 0) built = secondsSince(tap);
            if (next && !LevelManager::isPaused) break;
        }
        state.PauseTiming();
        gameSeconds += eng::Time::time - start;
        boardBuiltMs += built * 1000;
        state.ResumeTiming();
    }
    state.counters["gameSeconds"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
    state.counters["boardBuiltMs"] = benchmark::Counter(boardBuiltMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LastTapToNextBoard)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
