/*
 * Checks which links may be handed to the system, how a quit request is remembered, and that the
 * processor count is usable. The link opener, the quit state and the log switches are global, so
 * each test puts back what it changes.
 */
#include "engine/core/Platform.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

using eng::Platform;

TEST(Platform, OnlyHttpAndHttpsLinksAreOpened) {
    struct Case {
        std::string url;
        bool opened;
    } cases[] = {
        {"https://play.google.com/store/apps/details?id=com.example.game", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/Path#frag", true},
        {"http://192.168.1.1:8080/x", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"ftp://example.com/file", false},
        {"market://details?id=x", false},
        {"http://", false},
        {"https:///path-without-host", false},
        {"http://exa mple.com", false},
        {"http://example.com/\nsecond-line", false},
        {"--help", false},
        {"/usr/bin/xterm", false},
        {"httpx://example.com", false},
        {"", false},
    };
    eng::log::setQuiet(true);
    eng::log::setCapture(true);
    std::vector<std::string> opened;
    auto previous = Platform::setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::isOpenableUrl(c.url), c.opened) << c.url;
        // The opener reports success for whatever it gets, so a false here can only come from the
        // check before it.
        EXPECT_EQ(Platform::openUrl(c.url), c.opened) << c.url;
        if (c.opened) expected.push_back(c.url);
    }
    EXPECT_EQ(opened, expected) << "refused links never reach the opener";
    EXPECT_TRUE(eng::log::captured("refused to open link \"file:///etc/passwd\""));
    Platform::setUrlOpener(previous);
    eng::log::setCapture(false);
    eng::log::setQuiet(false);
}

TEST(Platform, QuitRequestKeepsTheFirstExitCode) {
    eng::log::setQuiet(true);
    Platform::resetQuit();
    EXPECT_FALSE(Platform::quitRequested());
    Platform::requestQuit(3);
    // A later request with code 0 must not hide the earlier failure code 3.
    Platform::requestQuit(0);
    EXPECT_TRUE(Platform::quitRequested());
    EXPECT_EQ(Platform::exitCode(), 3);
    // Clears the code as well as the request, as the two checks below show.
    Platform::resetQuit();
    EXPECT_FALSE(Platform::quitRequested());
    EXPECT_EQ(Platform::exitCode(), 0);
    eng::log::setQuiet(false);
}

TEST(Platform, ProcessorCountIsPositive) { EXPECT_GE(Platform::processorCount(), 1); }
