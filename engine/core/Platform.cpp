#include "engine/core/Platform.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"

namespace eng {
namespace {

std::mutex gOpenerMutex;
Platform::UrlOpener gOpener;
std::mutex gQuitMutex;
bool gQuit = false;
int gExitCode = 0;

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

#if defined(__EMSCRIPTEN__)
// The page's own opener: a new tab that cannot reach back into the game's page. With noopener the
// browser hands back no window even when the tab opened, so only a thrown refusal is a failure.
EM_JS(int, openInNewTab, (const char* url), {
    try {
        window.open(UTF8ToString(url), '_blank', 'noopener');
        return 1;
    } catch (e) {
        return 0;
    }
});

bool launchSystemOpener(const std::string& url) {
    if (openInNewTab(url.c_str())) return true;
    log::error("cannot open link: the browser refused the tab");
    return false;
}
#else
bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string_view rest(path);
    while (true) {
        const size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        if (dir.empty()) dir = ".";
        if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

// Starts `xdg-open url` detached: the intermediate child forks the opener and exits at once, so the
// opener is adopted by init and never lingers as our zombie.
bool launchXdgOpen(const std::string& url) {
    if (!onPath("xdg-open")) {
        log::error("cannot open link: xdg-open is not installed");
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        log::error("cannot open link: fork failed");
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (fork() == 0) {
            // Standard output belongs to the automation driver's answers; the opener gets none.
            const int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, STDIN_FILENO);
                dup2(devnull, STDOUT_FILENO);
                if (devnull > STDERR_FILENO) close(devnull);
            }
            char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
            execvp("xdg-open", argv);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

bool launchSystemOpener(const std::string& url) { return launchXdgOpen(url); }
#endif

}  // namespace

int Platform::processorCount() {
    if constexpr (!hasThreads()) return 1;
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

bool Platform::isOpenableUrl(std::string_view url) {
    size_t rest;
    if (startsWithNoCase(url, "https://"))
        rest = 8;
    else if (startsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    // A host must follow the scheme: not empty, not starting a path, query or fragment.
    if (rest >= url.size()) return false;
    const char h = url[rest];
    return h != '/' && h != '?' && h != '#' && h != '@' && h != ':';
}

bool Platform::openUrl(std::string_view url) {
    if (!isOpenableUrl(url)) {
        log::error("refused to open link \"" + std::string(url) + "\": only http and https links with a host are opened");
        return false;
    }
    UrlOpener opener;
    {
        std::lock_guard lock(gOpenerMutex);
        opener = gOpener;
    }
    const std::string u(url);
    log::info("opening link " + u);
    return opener ? opener(u) : launchSystemOpener(u);
}

Platform::UrlOpener Platform::setUrlOpener(UrlOpener opener) {
    std::lock_guard lock(gOpenerMutex);
    UrlOpener old = std::move(gOpener);
    gOpener = std::move(opener);
    return old;
}

void Platform::requestQuit(int exitCode) {
    std::lock_guard lock(gQuitMutex);
    if (gQuit) return;
    gQuit = true;
    gExitCode = exitCode;
    log::info("quit requested with exit code " + std::to_string(exitCode));
}

bool Platform::quitRequested() {
    std::lock_guard lock(gQuitMutex);
    return gQuit;
}

int Platform::exitCode() {
    std::lock_guard lock(gQuitMutex);
    return gExitCode;
}

void Platform::resetQuit() {
    std::lock_guard lock(gQuitMutex);
    gQuit = false;
    gExitCode = 0;
}

}  // namespace eng
