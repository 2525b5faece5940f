// The start menu's costs on the bundled sample (12 categories in 4 groups), headless at 1080x1920.
//
//  - BM_BuildCategoryList: a fresh category list built from the ready game data: the card template
//    loaded, 16 cards instanced and filled (pictures, texts, bars, taps), grouped and sized.
//  - BM_MenuFrame/<screen>: one whole frame (updates, tasks, layout and render) of the start menu
//    (0) and of the open category list (1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/resources/Template.h"
#include "game/start/DataManager.h"
#include "game/ui/DirectoryPopup.h"
#include "game/ui/MainMenuManager.h"

namespace {

bool startMenu() {
    static bool ready = [] {
        eng::log::setQuiet(true);
        eng::app::Options o;
        o.headless = true;
        o.width = 1080;
        o.height = 1920;
        o.seed = 1;
        o.dataDir = (std::filesystem::temp_directory_path() / ("lexipic-bench-menus-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(o.dataDir);
        o.assetsDir = std::string(LEXIPIC_SOURCE_DIR) + "/assets";
        std::string error;
        if (!eng::Application::get().init(o, error)) return false;
        eng::scenes::load(0);
        eng::World::get().runDeferred();
        for (int i = 0; i < 600; ++i) {
            eng::Application::get().frame(false);
            if (DataManager::Instance && DataManager::Instance->isDataReady() &&
                !eng::World::get().findPath("Canvas/LoadingScreen"))
                return true;
        }
        return false;
    }();
    return ready;
}

void BM_BuildCategoryList(benchmark::State& state) {
    if (!startMenu()) {
        state.SkipWithError("the start menu did not start");
        return;
    }
    eng::World::get().findObjectOfType<MainMenuManager>()->PlayHandler();
    eng::SceneObject* viewport = eng::World::get().findPath("Canvas/Directories/Frame/Scroll/Viewport");
    for (auto _ : state) {
        eng::SceneObject* list = viewport->addChild("BenchList");
        auto* popup = list->addComponent<DirectoryPopup>();
        popup->BuildDirectories();
        if (list->childCount() != 16) state.SkipWithError("the list was not built");
        state.PauseTiming();
        eng::World::get().destroyImmediate(list);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildCategoryList)->Unit(benchmark::kMillisecond);

void BM_MenuFrame(benchmark::State& state) {
    if (!startMenu()) {
        state.SkipWithError("the start menu did not start");
        return;
    }
    auto* menu = eng::World::get().findObjectOfType<MainMenuManager>();
    if (state.range(0) == 1) menu->PlayHandler();
    else menu->BackHandler();
    for (int i = 0; i < 5; ++i) eng::Application::get().frame(true);
    for (auto _ : state) eng::Application::get().frame(true);
}
BENCHMARK(BM_MenuFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
