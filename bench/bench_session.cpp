// A player's session on the real binary, headless at 1080x1920 with every frame drawn
// (--draw-every-frame), driven through the automation driver: the start menu, the category list
// (left alone, then flung), the first category's board, and level after level (each board's fade-in,
// the hints popup on the second level, the win popup, the video between levels when one comes).
//
//   build/bench_session [--levels N] [--screenshots DIR]     (LEXIPIC_BINARY overrides the binary)
//
// Prints the peak resident memory (VmHWM) after each screen and after each level, and per screen the
// median, 90th percentile and worst of the frame times (one `step 1` round trip each: the whole frame,
// drawing included, plus well under 0.1 ms of pipe). With --screenshots, saves the start menu, the
// category list, the first board and the first win popup at fixed frames, for comparing builds.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/GameProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

// The game drawing every frame, with what a benchmark reads off it.
class Game : public e2e::GameProcess {
public:
    Game(const std::string& exe, const fs::path& dataDir) : GameProcess(exe, dataDir, "", {"--draw-every-frame"}) {}

    // Frame times in ms of `frames` single steps.
    std::vector<double> timedFrames(int frames) {
        std::vector<double> t;
        for (int i = 0; i < frames; ++i) {
            auto t0 = Clock::now();
            send("step 1");
            t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        return t;
    }
    // Peak and current resident memory in MB.
    std::pair<double, double> memory() const {
        std::ifstream in("/proc/" + std::to_string(pid()) + "/status");
        std::string line;
        double peak = 0, now = 0;
        while (std::getline(in, line)) {
            if (line.rfind("VmHWM:", 0) == 0) peak = std::atof(line.c_str() + 6) / 1024;
            if (line.rfind("VmRSS:", 0) == 0) now = std::atof(line.c_str() + 6) / 1024;
        }
        return {peak, now};
    }
    bool active(const std::string& path) {
        json t = send("tree " + path);
        return t.value("ok", false) && t["node"].value("active", false);
    }
};

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct Screen {
    std::string name;
    std::vector<double> frames;
    double peakMb = 0;
};

void printScreen(const Screen& s) {
    std::vector<double> t = s.frames;
    std::sort(t.begin(), t.end());
    if (t.empty()) return;
    std::printf("  %-28s %6zu frames  median %6.2f ms  p90 %6.2f ms  worst %6.2f ms   peak RSS %6.1f MB\n",
                s.name.c_str(), t.size(), t[t.size() / 2], t[t.size() * 9 / 10], t.back(), s.peakMb);
}

}  // namespace

int main(int argc, char** argv) {
    std::string exe = std::string(LEXIPIC_SOURCE_DIR) + "/build/lexipic";
    if (const char* e = std::getenv("LEXIPIC_BINARY")) exe = e;
    int levels = 20;
    std::string shots;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--levels")) levels = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--screenshots")) shots = argv[++i];
    }
    if (!shots.empty()) fs::create_directories(shots);
    auto shot = [&](Game& g, const char* name) {
        if (!shots.empty()) g.send("screenshot " + (fs::path(shots) / name).string());
    };

    // The first category's answers, from the bundled English content the game opens with.
    std::ifstream contentFile(std::string(LEXIPIC_SOURCE_DIR) + "/assets/StreamingAssets/english.json");
    const json content = json::parse(contentFile);
    const json& category = content["tasksData"][0];
    std::string group;
    for (auto& g : content["subCategories"])
        for (auto& s : g["subcategories"])
            if (s == category["name"]) group = g["localizedTitle"];

    const fs::path data = fs::temp_directory_path() / ("lexipic-bench-session-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    // A returning player: the first start's language chooser and consent are answered already.
    std::ofstream(data / "prefs.json") << R"({"confirmed": 1, "language": "english", "lang_chosen": 1})";
    std::vector<Screen> screens;
    auto record = [&](Game& g, const std::string& name, std::vector<double> frames) {
        auto& s = screens.emplace_back(Screen{name, std::move(frames), g.memory().first});
        return &s;
    };
    auto merge = [&](const std::string& name, const std::vector<double>& frames, double peak) {
        for (auto& s : screens)
            if (s.name == name) {
                s.frames.insert(s.frames.end(), frames.begin(), frames.end());
                s.peakMb = std::max(s.peakMb, peak);
                return;
            }
        screens.push_back({name, frames, peak});
    };
    int code = 0;
    {
        Game g(exe, data);
        if (!g.ok("waitfor Canvas/Buttons/Play 10")) {
            std::fprintf(stderr, "the start menu did not open (%s)\n", exe.c_str());
            return 1;
        }
        g.send("step 60");
        record(g, "start menu", g.timedFrames(180));
        shot(g, "menu.png");

        g.ok("tap Canvas/Buttons/Play");
        g.send("step 60");
        const std::string list = "Canvas/Directories/Frame/Scroll/Viewport/List";
        record(g, "category list", g.timedFrames(120));
        shot(g, "list.png");
        // A fling up and back: the list moves on after each release.
        std::vector<double> scrolling;
        for (int dy : {-700, 700}) {
            json first = g.send("tree " + list);
            g.send("drag " + list + "/DirectoryButton#" + std::to_string(first["node"]["children"].size() - 1) + " 0 " +
                   std::to_string(dy) + " 8");
            auto t = g.timedFrames(60);
            scrolling.insert(scrolling.end(), t.begin(), t.end());
        }
        record(g, "category list, scrolling", scrolling);

        // Into the group, then the category.
        auto tapCard = [&](const std::string& title) {
            json node = g.send("tree " + list)["node"];
            for (auto& card : node["children"]) {
                if (!card.value("active", false)) continue;
                for (auto& ch : card["children"])
                    if (ch["name"] == "Text1" && upper(Game::textOf(ch)) == upper(title))
                        return g.ok("tap " + card["path"].get<std::string>());
            }
            return false;
        };
        if (!group.empty() && !tapCard(group)) std::fprintf(stderr, "no card for the group %s\n", group.c_str());
        g.send("step 30");
        if (!tapCard(category["localizedName"])) {
            std::fprintf(stderr, "no card for the category\n");
            return 1;
        }

        std::printf("peak RSS per level (MB, after the level's win popup and the way to the next board):\n");
        const std::string board = "Canvas/Board/LettersPanel/LettersBoard";
        for (int level = 0; level < levels && level < static_cast<int>(category["Levels"].size()); ++level) {
            if (!g.ok("waitfor " + board + " 30")) {
                std::fprintf(stderr, "level %d: no board\n", level + 1);
                code = 1;
                break;
            }
            merge("board, fade-in", g.timedFrames(90), g.memory().first);
            if (level == 0) shot(g, "board.png");
            if (level == 1 && g.ok("tap Canvas/Board/HintsButton")) {
                merge("hints popup", g.timedFrames(90), g.memory().first);
                g.ok("tap Canvas/HintsPopup/Panel/Close");
                g.send("step 40");
            }
            // The rate popup asks after some levels; "Later" closes it as a player would.
            json rate = g.send("find Later");
            for (auto& p : rate["paths"])
                if (p.get<std::string>().find("RatePopup") != std::string::npos && g.ok("tap " + p.get<std::string>()))
                    g.send("step 40");
            // The answer, letter by letter.
            json letters = g.send("tree " + board)["node"]["children"];
            std::multimap<std::string, std::string> byLetter;
            for (auto& l : letters)
                if (l.value("active", false)) byLetter.emplace(Game::textOf(l), l["path"].get<std::string>());
            for (char c : upper(category["Levels"][level]["rightAnswer"].get<std::string>())) {
                if (c == ' ') continue;
                auto it = byLetter.find(std::string(1, c));
                if (it == byLetter.end()) break;
                g.send("tap " + it->second);
                byLetter.erase(it);
            }
            std::vector<double> win;
            for (int i = 0; i < 60 && !g.active("WinPopup") && !g.active("Canvas/WinPopup"); ++i) {
                auto t = g.timedFrames(1);
                win.push_back(t[0]);
            }
            auto popup = g.timedFrames(180);
            win.insert(win.end(), popup.begin(), popup.end());
            merge("win popup", win, g.memory().first);
            if (level == 0) shot(g, "win.png");
            json found = g.send("find Continue");
            bool tapped = false;
            for (auto& p : found["paths"])
                if (!tapped && g.ok("tap " + p.get<std::string>())) tapped = true;
            if (!tapped) {
                std::fprintf(stderr, "level %d: no continue button\n", level + 1);
                shot(g, "stuck.png");
                code = 1;
                break;
            }
            // The way to the next board, a video between levels included.
            std::vector<double> video;
            for (int i = 0; i < 1200; ++i) {
                auto t = g.timedFrames(1);
                if (g.active("AdOverlay")) video.push_back(t[0]);
                else if (i > 20 && g.active(board)) break;
            }
            if (!video.empty()) merge("video between levels", video, g.memory().first);
            auto [peak, now] = g.memory();
            std::printf("  level %2d   peak %6.1f MB   now %6.1f MB%s\n", level + 1, peak, now,
                        video.empty() ? "" : "   (a video played)");
            std::fflush(stdout);
        }
        std::printf("frames per screen (each a whole frame, drawn):\n");
        for (const auto& s : screens) printScreen(s);
    }
    fs::remove_all(data);
    return code;
}
