// Idle frames of the category list as the content grows: the bundled sample pack (12 categories in 4
// groups) repeated 1, 10 and 50 times (bench/ReplicatedPack.h), headless at 1080x1920.
//
//   build/bench_idle [--factors 1,10,50] [--instructions]
//
// For each size: the cost of building the list (per card: instancing the card template and filling
// it), then the open list left alone (its group cards shown, nothing touched): CPU time of a frame
// without drawing (updates, tasks, both layout passes) and of a frame drawn, per frame and per card
// shown. With --instructions (needs valgrind), the same idle frames are run again under callgrind,
// counting only those frames, and the instructions per frame and per card shown are printed too:
// unlike time, the count does not depend on how busy the machine is.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/Timing.h"
#include "bench/ReplicatedPack.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/io/Prefs.h"
#include "game/start/DataManager.h"
#include "game/ui/DirectoryPopup.h"
#include "game/ui/MainMenuManager.h"

namespace fs = std::filesystem;

namespace {

using benchutil::median;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Result {
    int factor = 0;
    int cards = 0, shown = 0;
    double buildMsPerCard = 0;
    double idleMs = 0, drawnMs = 0;
};

constexpr int kFrames = 200;
const char* kListPath = "Canvas/Directories/Frame/Scroll/Viewport/List";

// The start menu of the pack at `assets`, with its game data ready.
bool startMenu(const std::string& assets, const std::string& dataDir) {
    eng::app::Options o;
    o.headless = true;
    o.width = 1080;
    o.height = 1920;
    o.seed = 1;
    o.dataDir = dataDir;
    o.assetsDir = assets;
    std::string error;
    if (!eng::Application::get().init(o, error)) {
        std::fprintf(stderr, "cannot start: %s\n", error.c_str());
        return false;
    }
    eng::scenes::load(0);
    eng::World::get().runDeferred();
    for (int i = 0; i < 3000; ++i) {
        eng::Application::get().frame(false);
        if (DataManager::Instance && DataManager::Instance->isDataReady() &&
            !eng::World::get().findPath("Canvas/LoadingScreen"))
            return true;
    }
    std::fprintf(stderr, "the start menu did not get ready\n");
    return false;
}

// `collect`: "idle" or "drawn" counts those frames' instructions under callgrind; empty counts none.
bool measure(int factor, const std::string& collect, Result& r) {
    const fs::path root = fs::temp_directory_path() / ("lexipic-bench-idle-" + std::to_string(::getpid()));
    const std::string assets = benchpack::makeReplicatedPack(fs::path(LEXIPIC_SOURCE_DIR) / "assets",
                                                             root / ("pack" + std::to_string(factor)), factor);
    const std::string data = (root / ("data" + std::to_string(factor))).string();
    fs::remove_all(data);
    bool ok = startMenu(assets, data);
    if (ok) {
        r.factor = factor;
        auto* menu = eng::World::get().findObjectOfType<MainMenuManager>();
        eng::SceneObject* viewport = eng::World::get().findPath("Canvas/Directories/Frame/Scroll/Viewport");
        ok = menu && viewport;
        if (ok) {
            // Building a list on its own, then the real one opened by the play button.
            menu->PlayHandler();
            eng::SceneObject* list = viewport->addChild("BenchList");
            auto* popup = list->addComponent<DirectoryPopup>();
            const double t0 = threadCpuMs();
            popup->BuildDirectories();
            const double built = threadCpuMs() - t0;
            r.cards = static_cast<int>(list->childCount());
            r.buildMsPerCard = r.cards ? built / r.cards : 0;
            eng::World::get().destroyImmediate(list);
            for (int i = 0; i < 180; ++i) eng::Application::get().frame(true);
            if (eng::SceneObject* shown = eng::World::get().findPath(kListPath))
                for (auto& c : shown->children()) r.shown += c->activeSelf();

            auto run = [&](bool draw, bool count) {
                std::vector<double> t;
                if (count) {
                    CALLGRIND_START_INSTRUMENTATION;
                    CALLGRIND_TOGGLE_COLLECT;
                }
                for (int i = 0; i < kFrames; ++i) {
                    const double f0 = threadCpuMs();
                    eng::Application::get().frame(draw);
                    t.push_back(threadCpuMs() - f0);
                }
                if (count) {
                    CALLGRIND_TOGGLE_COLLECT;
                    CALLGRIND_STOP_INSTRUMENTATION;
                }
                return median(t);
            };
            r.idleMs = run(false, collect == "idle");
            r.drawnMs = run(true, collect == "drawn");
        }
    }
    eng::Application::get().shutdown();
    eng::World::get().reset();
    eng::StaticState::resetAll();
    eng::Prefs::reset();
    fs::remove_all(root);
    return ok;
}

// Instructions of the counted frames of one run of this program under callgrind; -1 when it fails.
// Valgrind 3.19 cannot read the DWARF 5 line tables clang writes, so it runs a copy without them.
double instructions(const char* self, int factor, const char* collect) {
    const std::string base = (fs::temp_directory_path() / ("lexipic-bench-idle-cg-" + std::to_string(::getpid()))).string();
    const std::string out = base + ".out", stripped = base + ".bin";
    if (!fs::exists(stripped) &&
        std::system(("objcopy --strip-debug '" + std::string(self) + "' '" + stripped + "'").c_str()) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        const std::string f = std::to_string(factor);
        const std::string file = "--callgrind-out-file=" + out;
        execlp("valgrind", "valgrind", "--tool=callgrind", "--instr-atstart=no", "--collect-atstart=no", file.c_str(),
               "-q", stripped.c_str(), "--child", f.c_str(), collect, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    std::ifstream in(out);
    std::string line;
    double total = -1;
    while (std::getline(in, line))
        if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0) total = std::atof(line.c_str() + line.find(':') + 1);
    fs::remove(out);
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    eng::log::setQuiet(true);
    std::vector<int> factors{1, 10, 50};
    bool counting = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--child") && i + 2 < argc) {
            Result r;
            return measure(std::atoi(argv[i + 1]), argv[i + 2], r) ? 0 : 1;
        }
        if (!std::strcmp(argv[i], "--instructions")) counting = true;
        if (!std::strcmp(argv[i], "--factors") && i + 1 < argc) {
            factors.clear();
            for (const char* p = argv[++i]; *p;) {
                factors.push_back(std::atoi(p));
                while (*p && *p != ',') ++p;
                if (*p) ++p;
            }
        }
    }
    std::printf("%-7s %6s %6s %14s %14s %14s %16s %16s\n", "factor", "cards", "shown", "build ms/card", "idle ms/frame",
                "drawn ms/frame", "idle us/shown", "drawn us/shown");
    std::vector<Result> results;
    for (int f : factors) {
        Result r;
        if (!measure(f, "", r)) return 1;
        results.push_back(r);
        std::printf("%-7d %6d %6d %14.4f %14.3f %14.3f %16.2f %16.2f\n", r.factor, r.cards, r.shown, r.buildMsPerCard,
                    r.idleMs, r.drawnMs, r.idleMs * 1000 / std::max(1, r.shown), r.drawnMs * 1000 / std::max(1, r.shown));
        std::fflush(stdout);
    }
    if (!counting) return 0;
    std::printf("\ninstructions per frame under callgrind (the total over %d frames, divided)\n", kFrames);
    std::printf("%-7s %6s %16s %16s %14s %14s\n", "factor", "shown", "idle instr", "drawn instr", "idle /shown",
                "drawn /shown");
    for (const Result& r : results) {
        const double idle = instructions(argv[0], r.factor, "idle") / kFrames;
        const double drawn = instructions(argv[0], r.factor, "drawn") / kFrames;
        if (idle < 0 || drawn < 0) {
            std::printf("callgrind run failed (is valgrind installed?)\n");
            return 1;
        }
        std::printf("%-7d %6d %16.0f %16.0f %14.0f %14.0f\n", r.factor, r.shown, idle, drawn, idle / std::max(1, r.shown),
                    drawn / std::max(1, r.shown));
        std::fflush(stdout);
    }
    fs::remove((fs::temp_directory_path() / ("lexipic-bench-idle-cg-" + std::to_string(::getpid()) + ".bin")));
    return 0;
}
