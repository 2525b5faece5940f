// JSON record mapping vs the JSON library's bare parse of the same text.
//
// The text is a content-like file of about 1 MB generated here: categories with levels, answers,
// clues, descriptions, wrong answers, UI texts, groups and filler letters, with non-ASCII strings as
// a German or Russian file has them. "Map" is the game's real reader (parse + mapping into records);
// "Parse" is nlohmann's parse into its DOM alone. The ratio Map / Parse is printed at the end
// (target: at most 1.3).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "game/data/LocalizationData.h"

namespace {

std::string makeContent(size_t targetBytes) {
    static const char* kWords[] = {"apfel",  "Bär",     "Straße", "zebra",  "océan",  "mañana", "tiger",
                                   "kiwi",   "дом",     "кошка",  "garden", "rocket", "violin", "castle",
                                   "pirate", "glacier", "sunset", "bridge", "forest", "lantern"};
    constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];
    nlohmann::ordered_json doc;
    doc["tasksData"] = nlohmann::ordered_json::array();
    unsigned seed = 7;
    auto word = [&] {
        seed = seed * 1103515245u + 12345u;
        return std::string(kWords[(seed >> 16) % kWordCount]);
    };
    for (int k = 0; k < 53; ++k) doc["gameItems"].push_back({{"key", k}, {"value", "Text " + word() + " " + word()}});
    for (int g = 0; g < 8; ++g) {
        nlohmann::ordered_json group = {{"iconName", "group" + std::to_string(g)},
                                        {"localizedTitle", "Group " + word()},
                                        {"subcategories", nlohmann::ordered_json::array()}};
        for (int m = 0; m < 5; ++m) group["subcategories"].push_back("Category" + std::to_string(g * 5 + m));
        doc["subCategories"].push_back(group);
    }
    for (const char* l : {"a", "b", "c", "d", "e", "ä", "ö", "ü", "ß", "ñ", "é", "д", "ж", "я"})
        doc["randomLetters"].push_back(l);
    int category = 0;
    // Each category adds ~25 KB of indented text; measure the real size now and then.
    while (category % 4 != 0 || doc.dump(4).size() < targetBytes) {
        nlohmann::ordered_json c = {{"name", "Category" + std::to_string(category)},
                                    {"localizedName", "Kategorie " + word()},
                                    {"gameType", category % 7},
                                    {"useMixedTypes", category % 5 == 0},
                                    {"orderNumber", category + 1},
                                    {"Levels", nlohmann::ordered_json::array()}};
        for (int n = 1; n <= 60; ++n) {
            nlohmann::ordered_json level = {{"number", n},
                                            {"rightAnswer", word() + (n % 3 ? "" : " " + word())},
                                            {"imageText", n % 4 ? "" : "A clue about " + word() + " and " + word()},
                                            {"imageDescription", "Description of " + word() + ", " + word() + "."},
                                            {"wrongAnswers", nlohmann::ordered_json::array()},
                                            {"gameType", n % 7},
                                            {"cost", n % 5 ? 0 : 35}};
            if (category % 7 == 5)
                for (int w = 0; w < 3; ++w) level["wrongAnswers"].push_back(word());
            c["Levels"].push_back(level);
        }
        doc["tasksData"].push_back(c);
        ++category;
    }
    return doc.dump(4);
}

const std::string& content() {
    static const std::string text = makeContent(1'000'000);
    return text;
}

void BM_JsonParse(benchmark::State& state) {
    const std::string& text = content();
    for (auto _ : state) {
        auto j = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_JsonMapRecords(benchmark::State& state) {
    const std::string& text = content();
    for (auto _ : state) {
        auto data = readLocalizationData(text, "bench.json");
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonMapRecords)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the usual table, then the ratio of the two medians/means.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
                times_[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto best = [this](const char* name) {
            auto& v = times_[name];
            return v.empty() ? 0.0 : v.back();
        };
        const double parse = best("BM_JsonParse"), map = best("BM_JsonMapRecords");
        std::printf("content file: %zu bytes\n", content().size());
        if (parse > 0 && map > 0)
            std::printf("mapping / bare parse: %.3f (map %.2f ms, parse %.2f ms; target <= 1.3)\n", map / parse, map,
                        parse);
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
