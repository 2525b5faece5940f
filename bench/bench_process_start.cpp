// Process start to the first rendered frame: the real binary in headless mode, rendering one frame
// and saving it (so the frame is really drawn), timed over repeated runs.
//   build/bench_process_start [assets-dir]   (default: the bundled assets)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::string exe = std::string(LEXIPIC_SOURCE_DIR) + "/build/lexipic";
    if (const char* e = std::getenv("LEXIPIC_BINARY")) exe = e;
    std::string assets = argc > 1 ? argv[1] : std::string(LEXIPIC_SOURCE_DIR) + "/assets";
    std::string data = "/tmp/lexipic-bench-start";
    std::vector<double> ms;
    for (int i = 0; i < 21; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            execl(exe.c_str(), exe.c_str(), "--headless", "--frames", "1", "--assets", assets.c_str(), "--data-dir",
                  data.c_str(), "--screenshot", "/tmp/lexipic-bench-start.png", (char*)nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        auto t1 = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "run failed (status %d)\n", status);
            return 1;
        }
        if (i > 0) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());  // first run warms caches
    }
    std::sort(ms.begin(), ms.end());
    std::printf("process start to first rendered frame (incl. PNG save): median %.1f ms, min %.1f ms, max %.1f ms over %zu runs\n",
                ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
    return 0;
}
