// End-to-end: start the real binary on a category, solve its first level by tapping letters, and
// find the coins, the next level and the advanced save file, also after a restart.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/save/SaveManager.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One run of the binary in automation mode, talked to line by line.
class Game {
public:
    Game(const fs::path& dataDir, const std::string& category) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            int err = open("/dev/null", O_WRONLY);
            dup2(err, 2);
            close(in[1]);
            close(out[0]);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            execl(LEXIPIC_BINARY, LEXIPIC_BINARY, "--headless", "--automation", "--seed", "7", "--data-dir",
                  dataDir.c_str(), "--category", category.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
    }
    ~Game() {
        if (to_) {
            send("quit");
            fclose(to_);
        }
        if (from_) fclose(from_);
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    json send(const std::string& line) {
        if (!to_ || !from_) return json{{"ok", false}, {"error", "no process"}};
        fprintf(to_, "%s\n", line.c_str());
        fflush(to_);
        std::string answer;
        char buf[65536];
        while (fgets(buf, sizeof buf, from_)) {
            answer += buf;
            if (!answer.empty() && answer.back() == '\n') break;
        }
        auto j = json::parse(answer, nullptr, false);
        return j.is_discarded() ? json{{"ok", false}, {"error", answer}} : j;
    }
    bool ok(const std::string& line) { return send(line).value("ok", false); }

    // The text shown by the Text component of the object at `path` (its own or its "Text" child's).
    std::string textAt(const std::string& path) {
        const json tree = send("tree " + path);
        return textOf(tree["node"]);
    }
    static std::string textOf(const json& node) {
        for (auto& c : node["components"])
            if (c["type"] == "Text") return c.value("text", "");
        for (auto& ch : node["children"])
            if (ch["name"] == "Text") return textOf(ch);
        return {};
    }
    // Letter button paths by shown letter, in board order.
    std::multimap<std::string, std::string> letters() {
        std::multimap<std::string, std::string> out;
        const json tree = send("tree Canvas/Board/LettersPanel/LettersBoard");
        for (auto& ch : tree["node"]["children"]) out.emplace(textOf(ch), ch["path"]);
        return out;
    }

private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

DataToSave readSave(const fs::path& file) {
    std::ifstream in(file);
    std::string hex((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto text = SaveManager::fromHex(hex);
    return text ? SaveManager::StringToStruct(*text) : DataToSave{};
}

}  // namespace

TEST(BoardEndToEnd, SolveTheFirstLevelByTappingAndFindItSaved) {
    fs::path dir = fs::temp_directory_path() / ("lexipic-board-e2e-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        Game g(dir, "Animals");
        ASSERT_TRUE(g.ok("waitfor Canvas/Board/LettersPanel/LettersBoard 5"));
        ASSERT_TRUE(g.ok("wait 1.5"));  // the letters appear one after another
        EXPECT_EQ(g.textAt("Canvas/TopBar/Level/Text"), "Animals 1/25");
        EXPECT_EQ(g.textAt("Canvas/TopBar/Coins/CoinText"), "200");

        auto letters = g.letters();
        for (const char* c : {"D", "O", "G"}) {  // the first animal of the sample content
            auto it = letters.find(c);
            ASSERT_NE(it, letters.end()) << c;
            json tap = g.send("tap " + it->second);
            EXPECT_TRUE(tap.value("ok", false)) << tap.dump();
            letters.erase(it);
        }
        ASSERT_TRUE(g.ok("step 2"));
        const json sounds = g.send("sounds");
        int blups = 0;
        for (auto& s : sounds["sounds"]) blups += s["name"] == "blup";
        EXPECT_EQ(blups, 3);
    }
    DataToSave save = readSave(dir / "saves.json");
    EXPECT_EQ(save.coinsCount, 210);
    ASSERT_EQ(save.levelsInfo.size(), 1u);
    EXPECT_EQ(save.levelsInfo[0]->directoryName, "Animals");
    EXPECT_EQ(save.levelsInfo[0]->currentLevel, 2);

    {
        Game g(dir, "Animals");
        ASSERT_TRUE(g.ok("waitfor Canvas/Board/LettersPanel/LettersBoard 5"));
        ASSERT_TRUE(g.ok("wait 1.5"));
        EXPECT_EQ(g.textAt("Canvas/TopBar/Level/Text"), "Animals 2/25");
        EXPECT_EQ(g.textAt("Canvas/TopBar/Coins/CoinText"), "210");
    }
    fs::remove_all(dir);
}
