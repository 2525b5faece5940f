// End-to-end: what the real binary loads to start on its packed content.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

TEST(StartupEndToEnd, PackedContentStartsWithoutLoadingTheWebLibraries) {
    const fs::path dir = fs::temp_directory_path() / ("lexipic-startup-e2e-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // `in` carries commands to the game's standard input and `out` brings its answers back; index
    // 0 is the reading end of each pipe.
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        const int err = open("/dev/null", O_WRONLY);
        dup2(err, 2);
        // The child drops the parent's ends. If it kept `in[1]`, its own input could never reach
        // end of file.
        close(in[1]);
        close(out[0]);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(LEXIPIC_BINARY, LEXIPIC_BINARY, "--headless", "--automation", "--data-dir", dir.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    close(in[0]);
    // With this copy of the write end closed, a game that dies ends the read in `send` instead of
    // blocking it.
    close(out[1]);
    FILE* to = fdopen(in[1], "w");
    FILE* from = fdopen(out[0], "r");
    // One command, one answer line. Without the flush the command would sit in the stream's buffer
    // while both sides wait; end of file gives an empty string.
    auto send = [&](const char* line) {
        std::fprintf(to, "%s\n", line);
        std::fflush(to);
        char buf[65536];
        return std::fgets(buf, sizeof buf, from) ? std::string(buf) : std::string();
    };
    // The start menu on the bundled content, its game data read and ready.
    EXPECT_NE(send("waitfor Canvas/Buttons/Play 10").find("\"ok\":true"), std::string::npos);
    send("step 120");
    // The mappings exist only while the process lives, so they are read before "quit" is sent.
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::stringstream text;
    text << maps.rdbuf();
    EXPECT_NE(text.str().find("libSDL2"), std::string::npos) << "the maps were read";
    EXPECT_EQ(text.str().find("libcurl"), std::string::npos) << "libcurl is loaded only for web requests";
    send("quit");
    std::fclose(to);
    std::fclose(from);
    waitpid(pid, nullptr, 0);
    fs::remove_all(dir);
}
