// The real binary in automation mode, talked to line by line, for end-to-end tests; and the save
// file it leaves behind.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/save/SaveManager.h"

namespace e2e {

class GameProcess {
public:
#ifdef LEXIPIC_BINARY
    // Opens the board on `category` (empty: the start menu) with `dataDir` as the persistent folder;
    // `extra` options follow the driver's own.
    GameProcess(const std::filesystem::path& dataDir, const std::string& category,
                const std::vector<std::string>& extra = {})
        : GameProcess(LEXIPIC_BINARY, dataDir, category, extra) {}
#endif
    // The same with the game binary at `binary`.
    GameProcess(const std::string& binary, const std::filesystem::path& dataDir, const std::string& category,
                const std::vector<std::string>& extra) {
        std::vector<std::string> all = {binary, "--headless", "--automation", "--seed", "7", "--data-dir", dataDir.string()};
        if (!category.empty()) all.insert(all.end(), {"--category", category});
        all.insert(all.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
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
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
    }
    ~GameProcess() {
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
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    pid_t pid() const { return pid_; }

    nlohmann::json send(const std::string& line) {
        if (!to_ || !from_) return nlohmann::json{{"ok", false}, {"error", "no process"}};
        fprintf(to_, "%s\n", line.c_str());
        fflush(to_);
        std::string answer;
        char buf[65536];
        while (fgets(buf, sizeof buf, from_)) {
            answer += buf;
            if (!answer.empty() && answer.back() == '\n') break;
        }
        auto j = nlohmann::json::parse(answer, nullptr, false);
        return j.is_discarded() ? nlohmann::json{{"ok", false}, {"error", answer}} : j;
    }
    bool ok(const std::string& line) { return send(line).value("ok", false); }

    // The text of the Text component of the object at `path` (its own or its "Text" child's).
    std::string textAt(const std::string& path) { return textOf(send("tree " + path)["node"]); }
    static std::string textOf(const nlohmann::json& node) {
        for (auto& c : node["components"])
            if (c["type"] == "Text") return c.value("text", "");
        for (auto& ch : node["children"])
            if (ch["name"] == "Text") return textOf(ch);
        return {};
    }
    // Letter button paths by shown letter, in board order.
    std::multimap<std::string, std::string> letters() {
        std::multimap<std::string, std::string> out;
        const nlohmann::json tree = send("tree Canvas/Board/LettersPanel/LettersBoard");
        for (auto& ch : tree["node"]["children"]) out.emplace(textOf(ch), ch["path"]);
        return out;
    }

private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

inline DataToSave readSave(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string hex((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto text = SaveManager::fromHex(hex);
    return text ? SaveManager::StringToStruct(*text) : DataToSave{};
}

}  // namespace e2e
