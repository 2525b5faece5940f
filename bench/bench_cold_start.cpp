// Cold start: the real binary from fork to an interactive start menu, against the least an SDL2
// program does to show something (bench/peer/TrivialSdl.cpp: one window, one software-rendered
// frame, exit), run turn about in one run so that both see the same machine.
//
//   build/bench_cold_start [runs]      (LEXIPIC_BINARY overrides the game binary's path)
//
// The game runs headless with every frame drawn, on the bundled content and a fresh data folder; it
// is interactive when its game data reports ready (the log line the start menu waits for before it
// wires its buttons). Prints both medians and their ratio (target: at most 2), and the shared
// libraries each loads. On a busy machine bench/cold_start_instructions.sh counts the same start in
// instructions, which the load does not move.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/Timing.h"

namespace fs = std::filesystem;
using benchutil::Clock;
using benchutil::median;

namespace {

// The peer: fork to exit.
double runPeer(const std::string& exe) {
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The game: fork to the "Game data ready" line on its log. `libraries` gets the count of shared
// objects mapped at that moment.
double runGame(const std::string& exe, int& libraries) {
    const fs::path data = fs::temp_directory_path() / ("lexipic-bench-cold-" + std::to_string(::getpid()));
    fs::remove_all(data);
    const double ms = benchutil::runUntilLogLine(
        exe, {"--headless", "--draw-every-frame", "--frames", "600", "--data-dir", data.string()}, "Game data ready",
        [&](const char*, pid_t pid) {
            std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
            std::vector<std::string> objects;
            for (std::string m; std::getline(maps, m);) {
                const auto slash = m.find('/');
                if (slash != std::string::npos && m.find(".so", slash) != std::string::npos) objects.push_back(m.substr(slash));
            }
            std::sort(objects.begin(), objects.end());
            libraries = static_cast<int>(std::unique(objects.begin(), objects.end()) - objects.begin());
        });
    fs::remove_all(data);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    std::string game = std::string(LEXIPIC_SOURCE_DIR) + "/build/lexipic";
    if (const char* e = std::getenv("LEXIPIC_BINARY")) game = e;
    const std::string peer = (fs::path(argv[0]).parent_path() / "bench_trivial_sdl").string();
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
    std::vector<double> peerMs, gameMs;
    int libraries = 0;
    // The first of each warms the file cache.
    runPeer(peer);
    runGame(game, libraries);
    for (int i = 0; i < runs; ++i) {
        const double p = runPeer(peer), g = runGame(game, libraries);
        if (p < 0 || g < 0) {
            std::fprintf(stderr, "a run failed (peer %s, game %s)\n", peer.c_str(), game.c_str());
            return 1;
        }
        peerMs.push_back(p);
        gameMs.push_back(g);
    }
    const double mp = median(peerMs), mg = median(gameMs);
    std::printf("cold start over %d runs each, turn about:\n", runs);
    std::printf("  trivial SDL2 program (window, one frame, exit)   median %6.1f ms\n", mp);
    std::printf("  game to an interactive start menu                median %6.1f ms   (%d shared objects mapped)\n", mg,
                libraries);
    std::printf("  ratio %.2f (target: at most 2)\n", mg / mp);
    return 0;
}
