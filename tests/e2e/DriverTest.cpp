// End-to-end: the real binary through the automation driver.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {
// Runs the binary with `args`, feeding `input` on stdin; returns the stdout lines.
std::vector<std::string> runDriver(const std::string& args, const std::string& input, int* exitCode = nullptr) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time apart; calls within one
    // process reuse the folder, so they must not overlap.
    fs::path dir = fs::temp_directory_path() / ("lexipic-e2e-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path in = dir / "in.txt", out = dir / "out.txt";
    // The temporary stream is flushed and closed at the end of this statement, before the shell
    // opens the file.
    std::ofstream(in) << input;
    // Log output on stderr gets its own file, so it cannot be counted among the answers.
    std::string cmd = std::string(LEXIPIC_BINARY) + " --headless --automation --data-dir " + (dir / "data").string() +
                      " " + args + " < " + in.string() + " > " + out.string() + " 2>" + (dir / "err.txt").string();
    int rc = std::system(cmd.c_str());
    if (exitCode) *exitCode = WEXITSTATUS(rc);
    std::ifstream o(out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(o, l);) lines.push_back(l);
    fs::remove_all(dir);
    return lines;
}
}  // namespace

TEST(Driver, AnswersEveryCommandWithOneJsonLine) {
    // Order matters: "time" must stay third, after just the two commands that advance the clock,
    // because its answer is read below as lines[2].
    const char* commands[] = {"step 3", "wait 0.5", "time", "tree", "find Nothing", "findtag main_canvas", "prefs",
                              "log", "sounds", "pause", "resume", "key escape", "tapxy 10 10", "nonsense",
                              "waitfor Nowhere 0.1", "tap Nowhere"};
    std::string input;
    for (auto* c : commands) input += std::string(c) + "\n";
    input += "quit\n";
    int rc = -1;
    auto lines = runDriver("", input, &rc);
    EXPECT_EQ(rc, 0);
    // The extra line is the answer to "quit". A wrong count stops the test here, before the fixed
    // indexes are used.
    ASSERT_EQ(lines.size(), std::size(commands) + 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        // With exceptions off, malformed output becomes a discarded value, so the failure can
        // print the line itself.
        auto j = nlohmann::json::parse(lines[i], nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << lines[i];
        ASSERT_TRUE(j.contains("ok")) << lines[i];
        std::string c = i < std::size(commands) ? commands[i] : "quit";
        bool shouldFail = c == "nonsense" || c.rfind("waitfor", 0) == 0 || c.rfind("tap Nowhere", 0) == 0;
        EXPECT_EQ(j["ok"].get<bool>(), !shouldFail) << c << " -> " << lines[i];
        if (!j["ok"].get<bool>()) EXPECT_TRUE(j.contains("error"));
    }
    auto time = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(time["frames"], 33);  // 3 + 30 frames of 1/60 s
    EXPECT_NEAR(time["time"].get<double>(), 33.0 / 60.0, 1e-4);
}
