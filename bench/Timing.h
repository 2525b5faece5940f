// Small pieces the benchmarks share: wall-clock milliseconds, a median, and the real binary run
// until a line of its log.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace benchutil {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The middle value (the upper one of an even count); 0 for none.
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Starts `exe` with `args` on SDL's dummy drivers and reads its log (standard error) until a line
// holds `marker`; `atLine(line, pid)` then runs while the process still lives, before it is killed.
// Returns the milliseconds from fork to that line, or -1 when the process ends without it.
inline double runUntilLogLine(const std::string& exe, const std::vector<std::string>& args, const char* marker,
                              const std::function<void(const char*, pid_t)>& atLine = {}) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return -1;
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipefd[1], STDERR_FILENO);
        close(pipefd[0]);
        close(pipefd[1]);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    close(pipefd[1]);
    FILE* err = fdopen(pipefd[0], "r");
    char line[4096];
    double ms = -1;
    while (std::fgets(line, sizeof line, err))
        if (std::strstr(line, marker)) {
            ms = msSince(t0);
            if (atLine) atLine(line, pid);
            break;
        }
    kill(pid, SIGKILL);
    std::fclose(err);
    waitpid(pid, nullptr, 0);
    return ms;
}

}  // namespace benchutil
