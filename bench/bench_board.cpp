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

#include <string>
#include <vector>

#include "bench/BoardBench.h"
#include "engine/app/Application.h"
#include "engine/core/Frame.h"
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

using boardbench::Clock;
using boardbench::frameCounters;
using boardbench::openBoard;
using boardbench::secondsSince;

namespace {

// The game data ready, made once.
DataManager* gameData() {
    static DataManager* dm = [] {
        DataManager* d = boardbench::startGameData("board", 3, [](DataManager& d) {
            d.solveTaskCost = 90;
            d.defaultWinReward = 10;
            d.colors = {eng::Color::rgba(0xFF5E5BFF), eng::Color::rgba(0x3D7BFFFF), eng::Color::rgba(0x2EBD6BFF)};
        });
        d->currentDir = "Animals";
        return d;
    }();
    return dm;
}

using boardbench::timedFrame;

void BM_BoardFadeIn_UpdateLayout(benchmark::State& state) {
    gameData();
    openBoard();
    std::vector<double> times;
    for (auto _ : state) {
        if (!LevelManager::isPaused) openBoard();
        const auto frame = timedFrame();
        times.push_back(frame.whole - frame.render);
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
        times.push_back(timedFrame().render);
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
        openBoard(*dm, "Animals");
        while (LevelManager::isPaused) eng::Application::get().frame(true);
        UIManager* board = eng::World::get().findObjectOfType<UIManager>();
        // Fill every field but the last with the right letters, as taps would.
        const std::vector<Letter*> order = boardbench::answerLetters(*board);
        Letter* last = order.size() == board->fields().size() ? order.back() : nullptr;
        if (last)
            for (size_t i = 0; i + 1 < order.size(); ++i) Common::LetterClick(order[i], board->fields());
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
