// The local ads stand-in on screen: a countdown over everything, Skip for skippable placements.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/app/Application.h"
#include "engine/services/Ads.h"
#include "tests/support/Harness.h"

namespace {
struct Recorder : eng::AdsListener {
    std::vector<std::pair<std::string, eng::ShowResult>> finished;
    void onAdFinish(const std::string& p, eng::ShowResult r) override { finished.emplace_back(p, r); }
};

}  // namespace

TEST(AdOverlay, SkippableVideoShowsACountdownAndSkips) {
    test::Harness h(test::demoScreen());
    h.loadScene(0);
    Recorder rec;
    eng::Advertisement::initialize("test-game", true);
    eng::Advertisement::addListener(&rec);
    h.step(3);
    ASSERT_TRUE(eng::Advertisement::isReady("video"));
    eng::Advertisement::show("video");
    ASSERT_TRUE(h.waitFor("AdOverlay/Screen/Timer/Countdown", 1));
    if (const char* dir = std::getenv("LEXIPIC_SHOTS")) {  // for looking at the screen by eye
        std::string err;
        eng::Application::get().saveScreenshot(std::string(dir) + "/ad_overlay.png", err);
    }
    // The overlay covers the game: the demo's button cannot be reached.
    EXPECT_FALSE(h.tap("Canvas/Panel/Button"));
    EXPECT_TRUE(h.tap("AdOverlay/Screen/Skip"));
    h.step(2);
    ASSERT_EQ(rec.finished.size(), 1u);
    EXPECT_EQ(rec.finished[0].second, eng::ShowResult::Skipped);
    EXPECT_EQ(h.find("AdOverlay"), nullptr);
    eng::Advertisement::removeListener(&rec);
}

TEST(AdOverlay, RewardedVideoRunsToTheEnd) {
    test::Harness h(test::demoScreen());
    h.loadScene(0);
    Recorder rec;
    eng::Advertisement::initialize("test-game", true);
    eng::Advertisement::addListener(&rec);
    h.step(3);
    eng::Advertisement::show("rewardedVideo");
    ASSERT_TRUE(h.waitFor("AdOverlay/Screen/Timer/Countdown", 1));
    EXPECT_EQ(h.find("AdOverlay/Screen/Skip", true), nullptr);  // not skippable: no active Skip
    h.wait(5.5);
    ASSERT_EQ(rec.finished.size(), 1u);
    EXPECT_EQ(rec.finished[0].second, eng::ShowResult::Finished);
    eng::Advertisement::removeListener(&rec);
}
