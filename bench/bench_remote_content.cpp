// Preparing a category's pictures from a content server: nginx on loopback (tools/serve-content.sh)
// serving 100 photo-like PNGs of about 30 KB.
//
//   build/bench_remote_content
//
// - ColdCacheAlternating: the game's RemoteStorage::prepareGameResources for the 100 pictures into
//   an empty cache, driven by the engine's frame loop (each frame polls the HTTP client, the
//   background writes and the tasks; between frames the client waits up to 1 ms for the network,
//   as the window's loop does with the rest of a frame) until its callback; against the same 100 addresses
//   fetched with libcurl's multi interface alone (at most 6 connections to the host, as the engine's
//   client) with each body written to its file. The two alternate run by run; the ratio of the
//   medians game / bare is printed at the end (target <= 1.2).
// - WarmCache: the same preparation with every picture cached (no request at all).
// - ColdCachePaced: the game's preparation with frames paced at 60 per second, as in a window: the
//   preparation's own waits (a frame for each hand-over) then count 16.7 ms each.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "bench/Timing.h"
#include "bench/RenderBenchScene.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Task.h"
#include "engine/io/Files.h"
#include "engine/io/Http.h"
#include "engine/render/Png.h"
#include "game/storage/RemoteStorage.h"
#include "tests/support/Nginx.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPictures = 100;

using benchutil::Clock;
using benchutil::msSince;
using benchutil::median;
std::string tempFolder(const char* tag) {
    std::string pattern = (fs::temp_directory_path() / (std::string("lexipic-bench-") + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// The served folder and nginx over it, for the whole run.
struct Server {
    std::string folder = tempFolder("served");
    std::vector<std::string> urls;
    size_t bytes = 0;
    std::unique_ptr<test::Nginx> nginx;

    Server() {
        fs::create_directories(folder + "/pictures/Bench");
        std::ofstream(folder + "/index.html") << "<html></html>\n";
        for (int i = 1; i <= kPictures; ++i) {
            const auto png = eng::encodePng(*benchscene::photo(136, 136, unsigned(i)), 6);
            bytes += png.size();
            std::ofstream(folder + "/pictures/Bench/" + std::to_string(i) + ".png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        }
        nginx = std::make_unique<test::Nginx>(folder);
        if (!nginx->running()) {
            std::fprintf(stderr, "nginx did not start (tools/setup.sh installs it):\n%s", nginx->log().c_str());
            std::exit(1);
        }
        for (int i = 1; i <= kPictures; ++i) urls.push_back(url("/pictures/Bench/" + std::to_string(i) + ".png"));
    }
    ~Server() {
        nginx.reset();
        fs::remove_all(folder);
    }
    std::string url(const std::string& path) const { return nginx->url(path); }
};

Server& server() {
    static Server s;
    return s;
}

// The engine's headless application without a scene: frames run the polls and the tasks.
void ensureApplication() {
    static bool ready = [] {
        eng::log::setQuiet(true);
        eng::app::Options o;
        o.headless = true;
        o.width = 64;
        o.height = 64;
        o.assetsDir = std::string(LEXIPIC_SOURCE_DIR) + "/assets";
        o.dataDir = tempFolder("data");
        std::string error;
        if (!eng::Application::get().init(o, error)) {
            std::fprintf(stderr, "no application: %s\n", error.c_str());
            std::exit(1);
        }
        return true;
    }();
    (void)ready;
}

std::vector<GameResourceMeta> category() {
    std::vector<GameResourceMeta> list;
    for (int i = 1; i <= kPictures; ++i) list.emplace_back(ResourceType::task_picture, "Bench", std::to_string(i));
    return list;
}

// One preparation through the game's storage into the cache under `dataDir`; milliseconds.
double gameOnce(const std::string& dataDir, bool paced) {
    ensureApplication();
    eng::files::setPersistentDataPath(dataDir);
    RemoteStorage storage(server().url("/"), server().url("/index.html"));
    bool done = false, ok = false;
    const auto t0 = Clock::now();
    eng::TaskHandle task = eng::tasks::start(storage.prepareGameResources(category(), [&](bool r) { done = true, ok = r; }), nullptr,
                                             "bench prepare");
    while (!done) {
        const auto frameStart = Clock::now();
        eng::Application::get().frame(false);
        // What the window's loop does with the rest of a frame: wait for the network. Unpaced, a
        // frame follows as soon as data arrived or after 1 ms, without spinning.
        const long left = 16'667 - long(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - frameStart).count());
        eng::HttpClient::instance().idle(paced ? int(std::max(left, 0L) / 1000) : 1);
    }
    const double ms = msSince(t0);
    if (!ok) {
        std::fprintf(stderr, "the preparation failed\n");
        std::exit(1);
    }
    return ms;
}

// The same addresses with libcurl alone, each body written to its file as it completes.
double bareOnce(const std::string& folder) {
    struct Transfer {
        CURL* easy = nullptr;
        std::string body;
        std::string path;
    };
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, long(eng::HttpClient::kMaxConnectionsPerHost));
    std::vector<Transfer> transfers(kPictures);
    const auto t0 = Clock::now();
    for (int i = 0; i < kPictures; ++i) {
        Transfer& t = transfers[i];
        t.path = folder + "/" + std::to_string(i + 1) + ".png";
        t.easy = curl_easy_init();
        curl_easy_setopt(t.easy, CURLOPT_URL, server().urls[i].c_str());
        curl_easy_setopt(t.easy, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t.body);
        curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
            static_cast<std::string*>(u)->append(d, s * n);
            return s * n;
        });
        curl_multi_add_handle(multi, t.easy);
    }
    int running = 1;
    while (running) {
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
            std::ofstream(t->path, std::ios::binary).write(t->body.data(), std::streamsize(t->body.size()));
        }
        if (running) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    const double ms = msSince(t0);
    for (auto& t : transfers) {
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
    }
    curl_multi_cleanup(multi);
    return ms;
}

std::map<std::string, std::vector<double>> g_ms;

// Alternating game and bare runs, so drift of the machine hits both alike.
void ColdCacheAlternating(benchmark::State& state) {
    for (auto _ : state) {
        for (bool game : {true, false}) {
            const std::string dir = tempFolder("cold");
            g_ms[game ? "game" : "bare"].push_back(game ? gameOnce(dir, false) : bareOnce(dir));
            fs::remove_all(dir);
        }
    }
    state.counters["game_ms"] = median(g_ms["game"]);
    state.counters["bare_ms"] = median(g_ms["bare"]);
    state.counters["ratio"] = median(g_ms["game"]) / median(g_ms["bare"]);
}

void WarmCache(benchmark::State& state) {
    const std::string dir = tempFolder("warm");
    gameOnce(dir, false);
    for (auto _ : state) {
        const double ms = gameOnce(dir, false);
        state.SetIterationTime(ms / 1000);
    }
    fs::remove_all(dir);
}

void ColdCachePaced(benchmark::State& state) {
    for (auto _ : state) {
        const std::string dir = tempFolder("cold60");
        state.SetIterationTime(gameOnce(dir, true) / 1000);
        fs::remove_all(dir);
    }
}

}  // namespace

BENCHMARK(ColdCacheAlternating)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(WarmCache)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(ColdCachePaced)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    server();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n100 pictures, %zu KB in all, cold cache: game %.1f ms, bare libcurl %.1f ms, ratio %.2f (target <= 1.2)\n",
                server().bytes / 1024, median(g_ms["game"]), median(g_ms["bare"]), median(g_ms["game"]) / median(g_ms["bare"]));
    eng::Application::get().shutdown();
    benchmark::Shutdown();
    return 0;
}
