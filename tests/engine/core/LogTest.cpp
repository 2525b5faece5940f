/*
 * Checks that captured log entries keep their order and level, can be searched by part of their
 * text, and are gone once taken.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

TEST(Log, CaptureKeepsEntriesUntilTaken) {
    eng::log::setQuiet(true);
    eng::log::setCapture(true);
    eng::log::warning("first");
    eng::log::error("second");
    EXPECT_TRUE(eng::log::captured("sec"));
    auto got = eng::log::takeCaptured();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].level, eng::LogLevel::Warning);
    EXPECT_EQ(got[1].message, "second");
    EXPECT_TRUE(eng::log::takeCaptured().empty());
    // Both switches are global and would otherwise affect later tests.
    eng::log::setCapture(false);
    eng::log::setQuiet(false);
}
