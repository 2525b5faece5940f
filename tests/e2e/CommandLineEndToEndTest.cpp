// End-to-end: the real binary refusing what it cannot do, with exit code 2 (or 1 without a display)
// and the reason on stderr, instead of running on.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {
namespace fs = std::filesystem;

struct Result {
    int code = -1;
    std::string err;
};

// Runs the binary with `args` after the environment assignments `env`; a hang ends by the timeout.
Result run(const std::string& env, const std::string& args) {
    const fs::path dir = fs::temp_directory_path() / ("lexipic-cli-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string cmd = "env " + env + " timeout 30 " + std::string(LEXIPIC_BINARY) + " --data-dir " +
                            (dir / "data").string() + " " + args + " </dev/null >/dev/null 2>" + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(dir / "err.txt");
    std::stringstream s;
    s << in.rdbuf();
    r.err = s.str();
    fs::remove_all(dir);
    return r;
}

const std::string kHeadlessEnv = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy";

}  // namespace

TEST(CommandLineEndToEnd, AMistypedOptionExitsWithTheUsageInsteadOfRunningOn) {
    // Without the refusal, the unknown option was kept for the game and the run never ended.
    Result r = run(kHeadlessEnv, "--headless --frmaes 3");
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("lexipic: unknown option --frmaes"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: lexipic"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--category NAME"), std::string::npos) << "the game's option is listed: " << r.err;
}

TEST(CommandLineEndToEnd, ACategoryTheContentDoesNotHaveExitsNamingThoseItHas) {
    // 600 frames are ten seconds of game time: the content is ready long before, and a run that
    // ignored the unknown name would end with 0.
    Result r = run(kHeadlessEnv, "--category NoSuchCategory --headless --frames 600");
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("no category named \"NoSuchCategory\""), std::string::npos) << r.err;
    std::ifstream in(fs::path(LEXIPIC_SOURCE_DIR) / "assets/StreamingAssets/english.json");
    const nlohmann::json content = nlohmann::json::parse(in);
    ASSERT_FALSE(content["tasksData"].empty());
    const size_t listed = r.err.find("it has: ");
    ASSERT_NE(listed, std::string::npos) << r.err;
    for (const auto& c : content["tasksData"])
        EXPECT_NE(r.err.find(c["name"].get<std::string>(), listed), std::string::npos) << c["name"] << " in " << r.err;
}

TEST(CommandLineEndToEnd, AWindowWithoutADisplaySaysHowToRunHeadless) {
    // No X, no Wayland (an empty runtime folder hides a desktop's default socket) and no chosen video
    // driver: SDL would settle on its offscreen driver and run a window nobody sees.
    const fs::path runtime = fs::temp_directory_path() / ("lexipic-cli-runtime-" + std::to_string(::getpid()));
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    Result r = run("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=" + runtime.string(),
                   "--frames 3");
    fs::remove_all(runtime);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("--headless runs without one"), std::string::npos) << r.err;
}
