// A copy of the bundled sample pack with every category and group repeated `factor` times, for
// benchmarks that measure how costs grow with the content (a list of 600 categories is the bundled
// 12 at 50x). The copy is a folder of symbolic links to the bundled files, with content files of its
// own: copy k > 0 of category "Animals" is "Animals k" (its pictures are the same folder, linked
// under that name), in group "Nature k". Header-only; the caller removes the folder.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace benchpack {

namespace fs = std::filesystem;

// Makes the pack under `dir` (emptied first) from the assets folder `bundled`; returns `dir`.
inline std::string makeReplicatedPack(const fs::path& bundled, const fs::path& dir, int factor) {
    fs::remove_all(dir);
    fs::create_directories(dir / "Resources");
    fs::create_directories(dir / "StreamingAssets");
    for (const auto& e : fs::directory_iterator(bundled))
        if (e.path().filename() != "Resources" && e.path().filename() != "StreamingAssets")
            fs::create_directory_symlink(e.path(), dir / e.path().filename());
    for (const auto& e : fs::directory_iterator(bundled / "Resources"))
        fs::create_symlink(e.path(), dir / "Resources" / e.path().filename());
    for (const auto& e : fs::directory_iterator(bundled / "StreamingAssets")) {
        if (e.path().extension() != ".json") {
            fs::create_symlink(e.path(), dir / "StreamingAssets" / e.path().filename());
            continue;
        }
        std::ifstream in(e.path());
        nlohmann::json content = nlohmann::json::parse(in);
        nlohmann::json tasks = nlohmann::json::array(), groups = nlohmann::json::array();
        const int count = static_cast<int>(content["tasksData"].size());
        for (int k = 0; k < factor; ++k) {
            const std::string suffix = k == 0 ? "" : " " + std::to_string(k);
            for (nlohmann::json c : content["tasksData"]) {
                const std::string name = c["name"].get<std::string>();
                c["name"] = name + suffix;
                c["localizedName"] = c["localizedName"].get<std::string>() + suffix;
                c["orderNumber"] = c["orderNumber"].get<int>() + k * count;
                tasks.push_back(c);
                if (k > 0 && !fs::exists(dir / "Resources" / (name + suffix)))
                    fs::create_directory_symlink(bundled / "Resources" / name, dir / "Resources" / (name + suffix));
            }
            for (nlohmann::json g : content["subCategories"]) {
                g["localizedTitle"] = g["localizedTitle"].get<std::string>() + suffix;
                for (auto& s : g["subcategories"]) s = s.get<std::string>() + suffix;
                groups.push_back(g);
            }
        }
        content["tasksData"] = tasks;
        content["subCategories"] = groups;
        std::ofstream(dir / "StreamingAssets" / e.path().filename()) << content.dump();
    }
    return dir.string();
}

}  // namespace benchpack
