// End-to-end: the real binary playing the sample game from nginx (the sample pack exported with
// lexipic-content export-server) through --content-server, with an empty cache, with the server
// gone, and back; and killed at random moments while pictures are written, which must leave no file
// that counts as cached unless it is whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "tests/e2e/GameProcess.h"
#include "tests/engine/io/TempDir.h"
#include "tests/support/ContentServer.h"
#include "tests/support/ScriptedServer.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::string readText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The cached pictures (hidden temporary files left out: they never count as cached).
std::map<std::string, std::string> cacheOf(const fs::path& dataDir) {
    std::map<std::string, std::string> out;
    const fs::path root = dataDir / "Resources";
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.')
            out[fs::relative(e.path(), root).string()] = readText(e.path());
    return out;
}

// Where a cached file came from on the server.
std::string servedPathOf(const std::string& cached) {
    if (cached.starts_with("Pictures/")) return "pictures/" + cached.substr(9);
    return "details/" + cached.substr(8);  // Details/
}

// One run of the binary in automation mode against a content server, with what its log has shown.
class Session : public e2e::GameProcess {
public:
    Session(const std::string& dataDir, const std::vector<std::string>& extra) : GameProcess(dataDir, "", extra) {}

    // Runs frames until the log has shown `needle` (real time: downloads do not wait for frames).
    bool waitLog(const std::string& needle, double seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            json answer = send("log");
            for (auto& e : answer["log"]) log_ += e.value("message", "") + "\n";
            if (log_.find(needle) != std::string::npos) return true;
            send("step 5");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    const std::string& log() const { return log_; }

    // Runs frames until `path` is active, for up to `seconds` of real time: in headless frames game
    // time races ahead of the network, so a wait in game seconds can end before a download does.
    bool waitForReal(const std::string& path, double seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (ok("waitfor " + path + " 0.25")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    std::string log_;
};

class RemoteContentEndToEnd : public ::testing::Test {
protected:
    RemoteContentEndToEnd() {
        const std::string cmd = std::string(LEXIPIC_CONTENT_TOOL) + " export-server " + LEXIPIC_SOURCE_DIR + "/assets " +
                                served() + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        check.route("/", {.body = "online"});
    }

    std::string served() const { return dir / "served"; }
    std::string dataDir() const { return dir / "data"; }
    std::vector<std::string> args(const std::string& server, std::vector<std::string> extra = {}) const {
        std::vector<std::string> a = {"--content-server", server, "--connection-check", check.url("/")};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }

    eng::testing::TempDir dir;
    test::ScriptedServer check;
};

TEST_F(RemoteContentEndToEnd, PlaysFromTheServerKeepsTheCacheWhenItGoesAndFetchesNothingAgain) {
    test::NginxServer server(served());
    std::map<std::string, std::string> cache;
    {
        // An empty cache: the menus' pictures arrive, the board shows level 1 and prepares level 2.
        Session game(dataDir(), args(server.url("/"), {"--category", "Animals"}));
        ASSERT_TRUE(game.waitForReal("Canvas/Board/LettersPanel/LettersBoard")) << game.log();
        ASSERT_TRUE(game.waitLog("Pictures prepared: 1 listed, 0 cached, 1 requested")) << game.log();
        ASSERT_TRUE(game.ok("wait 1.5"));
        for (const char* key : {"key d", "step 2", "key o", "step 2", "key g"}) ASSERT_TRUE(game.ok(key)) << key;
        EXPECT_TRUE(game.ok("waitfor Canvas/WinPopup 5"));
        ASSERT_TRUE(game.waitLog("Game data ready"));
        EXPECT_NE(game.log().find("Pictures prepared: 23 listed, 0 cached, 23 requested"), std::string::npos) << game.log();
        EXPECT_EQ(game.log().find("Error popup"), std::string::npos) << game.log();
        EXPECT_EQ(game.log().find("could not be shown"), std::string::npos) << game.log();
    }
    cache = cacheOf(dataDir());
    EXPECT_EQ(cache.size(), 24u) << "the menus' 23 pictures and the next level's";
    EXPECT_TRUE(cache.count("Pictures/Animals/2.png"));
    for (const auto& [file, bytes] : cache) EXPECT_EQ(bytes, readText(fs::path(served()) / servedPathOf(file))) << file;

    // The server is gone: the next start says so and offers Retry; the cache stays as it was.
    server.stop();
    {
        Session game(dataDir(), args(server.url("/")));
        ASSERT_TRUE(game.waitForReal("Canvas/ErrorPopup/Canvas/Retry"));
        EXPECT_EQ(game.textAt("Canvas/ErrorPopup/Canvas/Message"), "Host Connection Failed!");
        EXPECT_EQ(cacheOf(dataDir()), cache);

        // Back again: Retry starts the game with nothing fetched but the content file.
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(game.ok("tap Canvas/ErrorPopup/Canvas/Retry"));
        ASSERT_TRUE(game.waitLog("Game data ready")) << game.log();
        EXPECT_NE(game.log().find("Pictures prepared: 24 listed, 24 cached, 0 requested"), std::string::npos)
            << "level 2 is played now, level 1 shown as the last solved: " << game.log();
    }
    EXPECT_EQ(cacheOf(dataDir()), cache);
}

// Pictures of about 2 MB make each write last long enough for kills to land during writes. Every
// file that counts as cached after a kill is the server's file, byte for byte.
TEST_F(RemoteContentEndToEnd, AKillDuringPictureWritesLeavesOnlyWholePicturesCached) {
    std::mt19937 random(7);
    for (const auto& e : fs::recursive_directory_iterator(served())) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".png" || !(name.starts_with("1") || e.path().parent_path().filename() == "details")) continue;
        auto noise = eng::Texture::create(720, 720);
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 720; ++x)
                noise->setPixel32(x, y, {uint8_t(random()), uint8_t(random()), uint8_t(random()), 255});
        std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << [&] {
            auto png = eng::encodePng(*noise, 1);
            return std::string(png.begin(), png.end());
        }();
    }
    test::NginxServer server(served());
    const std::string binary = LEXIPIC_BINARY, data = dataDir(), url = server.url("/"), checkUrl = check.url("/");
    int partial = 0, halfWritten = 0;
    for (int run = 0; run < 10; ++run) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::execl(binary.c_str(), binary.c_str(), "--headless", "--frames", "100000", "--data-dir", data.c_str(), "--content-server",
                    url.c_str(), "--connection-check", checkUrl.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(60 + 25 * run));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        const auto cache = cacheOf(data);
        partial += !cache.empty() && cache.size() < 23;
        if (fs::exists(fs::path(data) / "Resources"))
            for (const auto& e : fs::recursive_directory_iterator(fs::path(data) / "Resources"))
                halfWritten += e.is_regular_file() && e.path().filename().string()[0] == '.';
        for (const auto& [file, bytes] : cache)
            ASSERT_EQ(bytes, readText(fs::path(served()) / servedPathOf(file))) << file << " after a kill at " << 60 + 25 * run << " ms";
        if (cache.size() == 23) fs::remove_all(fs::path(data) / "Resources");  // start over: more kills mid-way
    }
    std::printf("kills that left a part of the pictures cached: %d of 10; temporary files of cut writes seen: %d\n", partial, halfWritten);
    {
        Session game(dataDir(), args(url));
        ASSERT_TRUE(game.waitLog("Game data ready", 30)) << game.log();
    }
    EXPECT_EQ(cacheOf(data).size(), 23u);
    int left = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(data) / "Resources"))
        left += e.is_regular_file() && e.path().filename().string()[0] == '.';
    EXPECT_EQ(left, 0) << "the next run removes what cut writes left";
}

TEST(RemoteContentOptions, AContentServerOptionThatIsNoWebAddressIsRefused) {
    for (const char* bad : {"content/", "ftp://127.0.0.1/", "file:///tmp/out"}) {
        const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 30 " + std::string(LEXIPIC_BINARY) +
                                " --headless --frames 1 --content-server " + bad + " >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << bad;
    }
}

}  // namespace

namespace {

TEST(ServeContentScript, RefusesWhatItCannotServe) {
    eng::testing::TempDir dir;
    test::ScriptedServer taken;  // a port in use
    struct Case {
        std::string args;
        int code;
    } cases[] = {
        {"", 2},
        {dir / "missing", 2},
        {dir.path() + " 0", 2},
        {dir.path() + " 70000", 2},
        {dir.path() + " http", 2},
        {dir.path() + " " + std::to_string(taken.port()), 1},
    };
    for (const Case& c : cases) {
        const std::string cmd = "timeout 20 " + std::string(LEXIPIC_SOURCE_DIR) + "/tools/serve-content.sh " + c.args + " >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code) << c.args;
    }
}

}  // namespace
