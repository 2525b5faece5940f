// PNG decode and encode through the engine.
//
// Decode: a 512x512 photo-like RGBA picture (saved at zlib level 6, as content tools write them),
// decoded by eng::decodePng into a texture vs SDL2_image's IMG_Load_RW into a surface called directly,
// alternating call by call. The ratio of the medians engine / SDL2_image is printed at the end
// (target <= 1.05).
// Encode: a 1080x1920 screenshot of the scaled UI scene of RenderBenchScene.h at the default level 2
// (target < 40 ms, wall time: the encoder uses several threads), with levels 1 and 3 and the file
// sizes for comparison.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include "bench/Timing.h"
#include "bench/RenderBenchScene.h"
#include "engine/render/Png.h"

namespace {

const std::vector<uint8_t>& picture512() {
    static std::vector<uint8_t> bytes = [] {
        auto t = benchscene::photo(512, 512, 5);
        // Some alpha, as pictures with soft edges have.
        uint8_t* d = t->mutableData();
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) d[(size_t(y) * 512 + x) * 4 + 3] = uint8_t(155 + (x * y) % 101);
        t->apply();
        return eng::encodePng(*t, 6);
    }();
    return bytes;
}

const eng::Texture& screenshot() {
    static std::shared_ptr<eng::Texture> shot = [] {
        auto r = eng::Renderer::createHeadless(1080, 1920);
        auto s = benchscene::makeScene();
        r->beginFrame(eng::Color::black());
        benchscene::draw(*r, s);
        auto t = r->capture();
        r->endFrame();
        return t;
    }();
    return *shot;
}

std::map<std::string, double> g_ms;

using benchutil::Clock;
using benchutil::msSince;
using benchutil::median;
// Alternates the two decoders call by call, so drift of the machine hits both alike.
void BM_Decode(benchmark::State& state) {
    const auto& bytes = picture512();
    IMG_Init(IMG_INIT_PNG);
    std::vector<double> engine, sdl;
    auto viaEngine = [&] {
        auto t0 = Clock::now();
        auto t = eng::decodePng(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(t);
        t.reset();
        engine.push_back(msSince(t0));
    };
    auto viaSdlImage = [&] {
        auto t0 = Clock::now();
        SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
        sdl.push_back(msSince(t0));
    };
    bool engineFirst = true;
    for (auto _ : state) {
        // Who goes first changes every time: the second of a pair runs on warmer caches.
        if (engineFirst) {
            viaEngine();
            viaSdlImage();
        } else {
            viaSdlImage();
            viaEngine();
        }
        engineFirst = !engineFirst;
    }
    g_ms["decode engine"] = median(engine);
    g_ms["decode sdl"] = median(sdl);
    state.counters["engine_ms"] = g_ms["decode engine"];
    state.counters["sdl_image_ms"] = g_ms["decode sdl"];
    state.counters["ratio"] = g_ms["decode engine"] / g_ms["decode sdl"];
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->MinTime(4.0);

void BM_EncodeScreenshot(benchmark::State& state) {
    const auto& shot = screenshot();
    const int level = int(state.range(0));
    size_t size = 0;
    for (auto _ : state) {
        auto bytes = eng::encodePng(shot, level);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["kB"] = double(size) / 1024;
}
BENCHMARK(BM_EncodeScreenshot)->Arg(2)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration) g_ms[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_ms["decode sdl"] > 0)
        std::printf("decode 512x512 (%zu bytes): engine median %.2f ms, SDL2_image median %.2f ms, ratio %.3f "
                    "(target <= 1.05)\n",
                    picture512().size(), g_ms["decode engine"], g_ms["decode sdl"],
                    g_ms["decode engine"] / g_ms["decode sdl"]);
    for (const char* level : {"1", "2", "3"}) {
        std::string key = std::string("BM_EncodeScreenshot/") + level + "/min_time:2.000";
        if (g_ms.count(key))
            std::printf("encode 1080x1920 screenshot at level %s: %.2f ms (target < 40 ms at level 2)\n", level,
                        g_ms[key]);
    }
    return 0;
}
