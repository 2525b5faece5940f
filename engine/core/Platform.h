// Platform services the game calls directly: processor count, opening an external link, and the
// quit request the main loop acts on.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace eng {

class Platform {
public:
    // Logical processors available (at least 1).
    static int processorCount();

    // Opens an http or https link in the user's browser. Any other scheme (file:, javascript:, a
    // bare path...), a link without a host, or one holding blanks or control characters is refused
    // with a logged error and false. On Linux the link goes to `xdg-open` as one argument through
    // fork/exec (no shell is involved); the call does not wait for the browser.
    static bool openUrl(std::string_view url);
    // True for links openUrl accepts.
    static bool isOpenableUrl(std::string_view url);

    // Replaces the real opener (tests record instead of launching a browser); nullptr restores it.
    // The opener is only ever given links that passed the check above. Returns the previous one.
    using UrlOpener = std::function<bool(const std::string& url)>;
    static UrlOpener setUrlOpener(UrlOpener opener);

    // Asks the application to quit with `exitCode` at the end of the current frame. The main loop
    // reads quitRequested() once per frame; the first request's code wins.
    static void requestQuit(int exitCode = 0);
    static bool quitRequested();
    static int exitCode();
    // Forgets a quit request (tests, and a harness that keeps running after the game asked to quit).
    static void resetQuit();
};

}  // namespace eng
