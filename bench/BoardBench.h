// What the benchmarks of the game's screens share: the headless application at 1080x1920 on the
// bundled assets (a fresh temporary data folder), the game data made ready in code, a board opened
// on a category, and frame-time counters.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "game/board/Letter.h"
#include "game/board/LevelManager.h"
#include "game/board/UIManager.h"
#include "game/save/SaveManager.h"
#include "game/start/DataManager.h"

namespace boardbench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Median, 90th percentile and worst of per-frame times (seconds), as millisecond counters.
inline void frameCounters(benchmark::State& state, std::vector<double> t) {
    if (t.empty()) return;
    std::sort(t.begin(), t.end());
    state.counters["median_ms"] = t[t.size() / 2] * 1000;
    state.counters["p90_ms"] = t[t.size() * 9 / 10] * 1000;
    state.counters["max_ms"] = t.back() * 1000;
}

// One drawn frame in the engine's order (seconds): the render pass, and the whole frame with it.
struct FrameTimes {
    double render = 0, whole = 0;
};
inline FrameTimes timedFrame() {
    eng::Renderer* r = eng::Application::get().renderer();
    FrameTimes t;
    eng::FramePhases phases = eng::ui::framePhases();
    phases.render = [&] {
        auto t0 = Clock::now();
        r->beginFrame(eng::Color::black());
        eng::ui::render(*r);
        r->endFrame();
        t.render = secondsSince(t0);
    };
    auto t0 = Clock::now();
    eng::runFrame(1.f / 60.f, phases, true);
    t.whole = secondsSince(t0);
    return t;
}

// Starts the headless application, quiet, with a new data folder named after `tag`; aborts when it
// cannot start.
inline void startApplication(const std::string& tag, uint64_t seed) {
    eng::log::setQuiet(true);
    std::string dir = (std::filesystem::temp_directory_path() / ("lexipic-bench-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(dir.data())) std::abort();
    eng::app::Options o;
    o.headless = true;
    o.width = 1080;
    o.height = 1920;
    o.seed = seed;
    o.dataDir = dir;
    o.assetsDir = std::string(LEXIPIC_SOURCE_DIR) + "/assets";
    std::string error;
    if (!eng::Application::get().init(o, error)) std::abort();
}

// The application started and a DataManager made in code beside a main canvas, given its settings by
// `settings` before it starts, frames run until its data is ready (abort when it never is).
inline DataManager* startGameData(const std::string& tag, uint64_t seed, const std::function<void(DataManager&)>& settings) {
    startApplication(tag, seed);
    eng::SceneObject* menu = eng::World::get().create("Menu");
    menu->tag = "main_canvas";
    menu->addComponent<eng::Canvas>();
    eng::SceneObject* obj = eng::World::get().create("GameData");
    obj->setActive(false);
    auto* d = obj->addComponent<DataManager>();
    d->Languages = {"english"};
    d->fullLettersCount = 16;
    settings(*d);
    obj->setActive(true);
    for (int i = 0; i < 600 && !d->isDataReady(); ++i) eng::Application::get().frame(false);
    if (!d->isDataReady()) std::abort();
    return d;
}

// Loads the board scene and lays it out (its letters still to come in).
inline void openBoard() {
    eng::scenes::load(1);
    eng::World::get().runDeferred();
    eng::ui::layout();
}

// The board of `category` at its first level, as new.
inline void openBoard(DataManager& dm, const std::string& category) {
    dm.saveInstance()->SetDirectoryState(std::make_shared<LevelInfo>(category, 1));
    dm.currentDir = category;
    openBoard();
}

// The board's letters that spell the answer, in the answer's order, each used once.
inline std::vector<Letter*> answerLetters(UIManager& board) {
    std::vector<Letter*> order;
    std::vector<bool> used(board.letters().size());
    for (char32_t c : LevelManager::rightAnswerList) {
        if (c == U' ' || c == U'_') continue;
        for (size_t i = 0; i < board.letters().size(); ++i) {
            Letter* l = board.letters()[i].get();
            if (used[i] || !l->interactable() || l->text() != std::string(1, char(std::toupper(char(c))))) continue;
            used[i] = true;
            order.push_back(l);
            break;
        }
    }
    return order;
}

}  // namespace boardbench
