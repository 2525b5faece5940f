// The real window never opens larger than the usable screen and comes back where it was left.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "engine/app/WindowPlacement.h"
#include "engine/io/Files.h"

using eng::app::chooseWindow;
using eng::app::WindowRect;

TEST(WindowPlacement, Table) {
    const std::vector<WindowRect> laptop = {{0, 27, 1024, 741}};  // a 1024x768 screen under a top bar
    const std::vector<WindowRect> two = {{0, 0, 1920, 1050}, {1920, 0, 1280, 1000}};
    // A requested size of zero means that none was given. The screens are usable areas, and
    // centring happens on the first: (1920 - 540) / 2 = 690 across and (1050 - 960) / 2 = 45 down.
    // Shrinking keeps the shape and drops the fraction: 741 * 1080 / 1920 = 416.8 becomes 416.
    // Pulling back aligns the right edges: 1024 - 450 = 574.
    struct Case {
        const char* what;
        WindowRect requested;
        std::optional<WindowRect> remembered;
        std::vector<WindowRect> screens;
        WindowRect expected;
    } cases[] = {
        {"default size fits: centred", {}, {}, two, {690, 45, 540, 960}},
        {"a tall request shrinks to the usable height, shape kept", {0, 0, 1080, 1920}, {}, laptop, {304, 27, 416, 741}},
        {"the remembered place is kept", {}, WindowRect{2000, 20, 450, 800}, two, {2000, 20, 450, 800}},
        {"an explicit size wins over the remembered one", {0, 0, 360, 640}, WindowRect{2000, 20, 450, 800}, two,
         {780, 205, 360, 640}},
        {"a remembered place hanging over the edge is pulled back", {}, WindowRect{900, 100, 450, 600}, laptop,
         {574, 100, 450, 600}},
        {"a remembered size too tall for this screen shrinks", {}, WindowRect{900, 400, 450, 800}, laptop,
         {304, 27, 416, 741}},
        {"a place on an unplugged monitor is dropped", {}, WindowRect{5000, 0, 450, 800}, laptop, {304, 27, 416, 741}},
        {"no screen known: the size as asked", {0, 0, 300, 500}, {}, {}, {0, 0, 300, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 540 by 960 is the default size, used when there is neither a request nor a usable
        // remembered place.
        WindowRect got = chooseWindow(c.requested, c.remembered, 540, 960, c.screens);
        EXPECT_EQ(got, c.expected) << got.x << "," << got.y << " " << got.w << "x" << got.h;
    }
}

TEST(WindowPlacement, RememberedGeometryRoundTripsAndDamageIsIgnored) {
    // The process id keeps test runs at the same time from sharing the path.
    const std::string path = "/tmp/lexipic-window-test-" + std::to_string(::getpid()) + ".json";
    eng::app::saveWindowRect(path, {12, 34, 450, 800});
    EXPECT_EQ(eng::app::loadWindowRect(path), (WindowRect{12, 34, 450, 800}));
    for (const char* damaged : {"", "{", "{\"x\":1}", "{\"x\":0,\"y\":0,\"w\":-5,\"h\":10}", "[1,2,3,4]"}) {
        // If the write failed, the load below would read the previous content, so the test stops
        // here.
        ASSERT_TRUE(eng::files::writeAtomic(path, std::string_view(damaged)));
        EXPECT_FALSE(eng::app::loadWindowRect(path)) << damaged;
    }
    std::remove(path.c_str());
    // A file that does not exist counts as nothing remembered, just like a damaged one.
    EXPECT_FALSE(eng::app::loadWindowRect(path));
}
