// Platform services the game calls directly: processor count, opening an external link, and the
// quit request the main loop acts on.
//
// In a browser page (the WebAssembly build) there are no threads: a page that may start them needs
// cross-origin isolation from its host, and the game is meant to run from any static host. Work that
// spreads over processorCount() threads then runs on the calling one, and links open in a new tab.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace eng {

class Platform {
public:
    // Whether this build can start threads (false in the browser build).
    static constexpr bool hasThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        return false;
#else
        return true;
#endif
    }
    // Threads a job may spread its work over: the logical processors (at least 1), or 1 where
    // hasThreads() is false.
    static int processorCount();

    // Opens an http or https link in the user's browser. Any other scheme (file:, javascript:, a
    // bare path...), a link without a host, or one holding blanks or control characters is refused
    // with a logged error and false. On Linux the link goes to `xdg-open` as one argument through
    // fork/exec (no shell is involved); the call does not wait for the browser. In the browser build
    // it opens in a new tab without a handle back to the game's page (noopener); false when the
    // browser blocked the tab.
    static bool openUrl(std::string_view url);
    // True for links openUrl accepts.
    static bool isOpenableUrl(std::string_view url);

    // Replaces the real opener (tests record instead of launching a browser); nullptr restores it.
    // The opener is only ever given links that passed the check above. Returns the previous one.
    using UrlOpener = std::function<bool(const std::string& url)>;
    static UrlOpener setUrlOpener(UrlOpener opener);

    // Whether the player can quit the game from inside it (false in a browser page, which its tab
    // closes; a quit request there stops the frames and leaves the page as it is).
    static constexpr bool canQuit() {
#if defined(__EMSCRIPTEN__)
        return false;
#else
        return true;
#endif
    }
    // Asks the application to quit with `exitCode` at the end of the current frame. The main loop
    // reads quitRequested() once per frame; the first request's code wins.
    static void requestQuit(int exitCode = 0);
    static bool quitRequested();
    static int exitCode();
    // Forgets a quit request (tests, and a harness that keeps running after the game asked to quit).
    static void resetQuit();
};

}  // namespace eng
