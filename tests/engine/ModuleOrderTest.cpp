// The engine's modules include one another in one direction only. A module may include modules of
// lower layers; modules of one layer do not include each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {
// The number is the layer, and equal numbers mark modules of one layer. `ui` (4) may include
// `render` (2), while `audio` and `ui` (both 4) may not include each other.
const std::map<std::string, int> kLayer = {
    {"core", 0},  {"io", 1},     {"render", 2}, {"resources", 3}, {"audio", 4},
    {"ui", 4},    {"physics", 5}, {"anim", 5},  {"services", 6},  {"app", 7},
};
}  // namespace

TEST(EngineModules, IncludeOnlyLowerLayers) {
    const fs::path engine = fs::path(LEXIPIC_SOURCE_DIR) / "engine";
    // Captures the first folder after `engine/`. The slash behind it is required, so
    // `engine/pch.h` does not match.
    const std::regex include(R"(^\s*#\s*include\s*"engine/([A-Za-z_]+)/)");
    int files = 0;
    for (auto& entry : fs::recursive_directory_iterator(engine)) {
        if (!entry.is_regular_file()) continue;
        auto rel = fs::relative(entry.path(), engine);
        // A relative path of a single part lies directly in `engine` and belongs to no module.
        if (rel.begin() == rel.end() || std::next(rel.begin()) == rel.end()) continue;  // engine/pch.h
        const std::string module = rel.begin()->string();
        auto own = kLayer.find(module);
        ASSERT_NE(own, kLayer.end()) << "engine/" << module << " has no place in the module order";
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include) || m[1] == module) continue;
            auto other = kLayer.find(m[1]);
            if (other == kLayer.end()) {
                // ADD_FAILURE records and goes on, so one run lists all the offending includes
                // with file and line.
                ADD_FAILURE() << "engine/" << rel.string() << ":" << number << " includes unknown module " << m[1];
            } else if (other->second >= own->second) {
                ADD_FAILURE() << "engine/" << rel.string() << ":" << number << " (" << module
                              << ") includes engine/" << m[1] << ", which is not below it";
            }
        }
    }
    // Without this check, an empty folder would pass with nothing looked at.
    EXPECT_GT(files, 0) << "no engine sources under " << engine;
}
