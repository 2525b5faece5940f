// Every seed of every fuzz harness and every input that once failed, through the harness in the
// normal build: a fault found by fuzzing stays found. A crash ends the run with the file named last
// on stderr.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/Harnesses.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = LEXIPIC_SOURCE_DIR;

void addFiles(const fs::path& p, std::vector<fs::path>& out) {
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) {
        out.push_back(p);
        return;
    }
    for (const auto& e : fs::recursive_directory_iterator(p, ec))
        if (e.is_regular_file()) out.push_back(e.path());
}

// fuzz/seeds.txt's shipped files of the harness, its hand seeds and its past findings.
std::vector<fs::path> seedsOf(std::string_view harness, std::vector<fs::path>* crashes) {
    std::vector<fs::path> files;
    std::ifstream list(kRoot / "fuzz/seeds.txt");
    for (std::string line; std::getline(list, line);) {
        std::istringstream words(line);
        std::string name, path;
        if (!(words >> name >> path) || name.starts_with("#") || name != harness) continue;
        addFiles(kRoot / path, files);
    }
    addFiles(kRoot / "fuzz/corpus" / harness, files);
    addFiles(kRoot / "fuzz/crashes" / harness, *crashes);
    std::sort(files.begin(), files.end());
    std::sort(crashes->begin(), crashes->end());
    return files;
}

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class FuzzCorpus : public ::testing::TestWithParam<fuzz::Harness> {};

}  // namespace

namespace fuzz {
void PrintTo(const Harness& h, std::ostream* os) { *os << h.name; }
}  // namespace fuzz

namespace {

TEST_P(FuzzCorpus, EverySeedAndPastFindingRunsClean) {
    const fuzz::Harness& h = GetParam();
    std::vector<fs::path> crashes;
    const std::vector<fs::path> seeds = seedsOf(h.name, &crashes);
    EXPECT_FALSE(seeds.empty()) << "no seeds for " << h.name;
    for (const std::vector<fs::path>* list : {&seeds, static_cast<const std::vector<fs::path>*>(&crashes)})
        for (const fs::path& file : *list) {
            std::fprintf(stderr, "%s: %s\n", std::string(h.name).c_str(), file.c_str());
            const std::string bytes = bytesOf(file);
            EXPECT_EQ(h.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0) << file;
        }
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzCorpus, ::testing::ValuesIn(fuzz::kHarnesses),
                         [](const ::testing::TestParamInfo<fuzz::Harness>& i) { return std::string(i.param.name); });

}  // namespace
