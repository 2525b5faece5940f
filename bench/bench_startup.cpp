// Start-up of the game data.
//
//   build/bench_startup                      (LEXIPIC_BINARY overrides the game binary's path)
//
// - ColdStart: the real binary in headless mode with the bundled sample game, a fresh data folder
//   holding a returning player's save (200 category records), from fork to the log line the game
//   data writes once `isDataReady` turns true. Counters split the game's own start-up: reading the
//   save, reading the content file, parsing it and preparing the pictures (as the game logs them).
// - ContentParse: reading the english content file into its records (the parsing share alone).
// - SaveWrite / SaveRead: the save file in the hex form with 200 category records.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "bench/Timing.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "game/data/LocalizationData.h"
#include "game/save/SaveManager.h"

namespace fs = std::filesystem;

namespace {

std::string tempFolder(const char* tag) {
    std::string pattern = (fs::temp_directory_path() / (std::string("lexipic-bench-") + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

DataToSave returningPlayer(int categories) {
    DataToSave d;
    d.coinsCount = 4321;
    for (int i = 0; i < categories; ++i) {
        auto r = std::make_shared<LevelInfo>("Category " + std::to_string(i), 1 + i % 25, std::vector<FailedLevel>{{3, -50}});
        r->lettersOppened = i % 3;
        r->openedPlanks = {1, 5, 7};
        r->disclosedAnswers = {"Birne"};
        r->maskPath = "/home/player/.local/share/lexipic/Category " + std::to_string(i) + "mask.png";
        d.levelsInfo.push_back(std::move(r));
    }
    return d;
}

void writeSave(const std::string& folder, int categories) {
    SaveManager s(folder + "/saves.json", {0, false});
    s.saveData = returningPlayer(categories);
    if (!s.Save(folder + "/saves.json")) std::abort();
}

struct StartupLine {
    double programMs = 0, startupMs = 0, saveMs = 0, contentMs = 0, parseMs = 0, picturesMs = 0;
};

// Runs the binary until the game data reports ready; false when it never does.
bool runOnce(const std::string& exe, const std::string& dataDir, double& wallMs, StartupLine& line) {
    static const std::regex re(
        R"(Game data ready ([\d.]+) ms after program start \(start-up ([\d.]+) ms: save ([\d.]+) ms, content file ([\d.]+) ms, parsing ([\d.]+) ms, pictures ([\d.]+) ms\))");
    bool found = false;
    const double ms = benchutil::runUntilLogLine(exe, {"--headless", "--frames", "600", "--data-dir", dataDir}, "Game data ready",
                                                 [&](const char* text, pid_t) {
                                                     std::cmatch m;
                                                     if (!std::regex_search(text, m, re)) return;
                                                     line = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                                                             std::stod(m[4]), std::stod(m[5]), std::stod(m[6])};
                                                     found = true;
                                                 });
    wallMs = ms;
    return found && ms >= 0;
}

void ColdStart(benchmark::State& state) {
    std::string exe = std::string(LEXIPIC_SOURCE_DIR) + "/build/lexipic";
    if (const char* e = std::getenv("LEXIPIC_BINARY")) exe = e;
    StartupLine sum;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string data = tempFolder("start");
        writeSave(data, 200);
        state.ResumeTiming();
        double wall = 0;
        StartupLine line;
        bool ok = runOnce(exe, data, wall, line);
        state.PauseTiming();
        fs::remove_all(data);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the game never reported its data ready");
            break;
        }
        state.SetIterationTime(wall / 1000.0);
        sum.programMs += line.programMs;
        sum.startupMs += line.startupMs;
        sum.saveMs += line.saveMs;
        sum.contentMs += line.contentMs;
        sum.parseMs += line.parseMs;
        sum.picturesMs += line.picturesMs;
        ++runs;
    }
    if (runs == 0) return;
    state.counters["in_process_ms"] = sum.programMs / runs;
    state.counters["data_startup_ms"] = sum.startupMs / runs;
    state.counters["save_ms"] = sum.saveMs / runs;
    state.counters["content_file_ms"] = sum.contentMs / runs;
    state.counters["parse_ms"] = sum.parseMs / runs;
    state.counters["pictures_ms"] = sum.picturesMs / runs;
}
BENCHMARK(ColdStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true);

void ContentParse(benchmark::State& state) {
    std::string text = eng::files::readText(std::string(LEXIPIC_SOURCE_DIR) + "/assets/StreamingAssets/english.json").value();
    for (auto _ : state) benchmark::DoNotOptimize(readLocalizationData(text, "english.json"));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(ContentParse)->Unit(benchmark::kMillisecond);

void SaveWrite(benchmark::State& state) {
    std::string folder = tempFolder("save");
    SaveManager s(folder + "/saves.json", {0, false});
    s.saveData = returningPlayer(200);
    for (auto _ : state)
        if (!s.Save(folder + "/saves.json")) state.SkipWithError("save failed");
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(folder + "/saves.json"));
    fs::remove_all(folder);
}
BENCHMARK(SaveWrite)->Unit(benchmark::kMillisecond);

void SaveRead(benchmark::State& state) {
    std::string folder = tempFolder("read");
    writeSave(folder, 200);
    for (auto _ : state) {
        SaveManager s(folder + "/saves.json", {0, false});
        if (s.saveData.levelsInfo.size() != 200) state.SkipWithError("save not read back");
        benchmark::DoNotOptimize(s.saveData);
    }
    fs::remove_all(folder);
}
BENCHMARK(SaveRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    eng::log::setQuiet(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
