// The reward button on the hints popup's video side: what each way a video ends pays, the loading
// state with no fill, the stored waiting time across scenes and restarts, and clocks set back.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Text.h"
#include "game/rewards/AdManager.h"
#include "tests/game/board/BoardFixture.h"
#include "tests/game/rewards/RewardsFixture.h"

using boardtest::BoardScene;
using boardtest::category;
using eng::ShowResult;

namespace {

// Plays a board, turns its hints popup to the video side and checks what the reward button shows,
// pays and stores. VideoSide holds the board, the test clock and the scripted ads provider; a test
// calls open() first, then taps, feeds in video results and reads the label. Two kinds of time are
// driven apart: the scene harness runs frames, while the test clock sets the moment from which the
// stored end is worked out.
constexpr const char* kSide = "Canvas/HintsPopup/ADcanvas";
constexpr const char* kReward = "Canvas/HintsPopup/ADcanvas/Reward";
constexpr const char* kRewarded = "rewardedVideo";

// A board whose hints popup offers the reward button, with a scripted ads provider and a test clock.
struct VideoSide {
    explicit VideoSide(eng::ScriptedAdsProvider::Answer rewarded = {})
        : s([this, rewarded](DataManager&) {
              ads = &rewardstest::scriptedAds();
              ads->set(kRewarded, rewarded);
          }) {
        s.play({category("Animals", {"cat", "dog"})});
        // Set before open() shows the popup, since without video ads the button that leads to the
        // video side is hidden.
        s.dm->adsSettings.videoAds = true;
        s.dm->adsSettings.adMob = false;
        s.dm->adsSettings.coinsAdReward = 100;
        s.dm->adsSettings.delayBetweenAds = "00:00:10";
        DataManager::coins = 0;
    }

    // Opens the hints popup and turns it to its video side.
    void open() {
        // A failed ASSERT in this helper returns from open() and not from the test, so later
        // checks in the test still run.
        ASSERT_TRUE(s.h.tap("Canvas/Board/HintsButton"));
        ASSERT_TRUE(s.h.tap("Canvas/HintsPopup/Panel/GetCoins"));
        s.h.wait(0.6);
        ASSERT_TRUE(s.h.find(kSide, true));
    }
    // Leaves the board and comes back (a fresh scene 1, its popup closed).
    void reopenBoard() {
        s.h.loadScene(1);
        s.waitForInput();
        open();
    }
    // Two frames are enough for the default answer to finish and pay. The return value tells
    // whether the tap hit, not whether a video was shown.
    bool tapReward() {
        const bool hit = s.h.tap(kReward);
        s.h.step(2);
        return hit;
    }
    std::string label() const { return s.h.find(std::string(kReward) + "/Amount")->getComponent<eng::Text>()->text; }
    bool interactable() const { return s.h.find(kReward)->getComponent<eng::Button>()->interactable; }
    bool loadingShown() const { return s.h.find(std::string(kReward) + "/noConnection", true) != nullptr; }

    // Members are built in this order, so the clock is in place before the board, and ads gets its
    // null before the setup lambda stores the real pointer; with ads after s, the null could
    // overwrite it.
    rewardstest::TestClock clock;
    eng::ScriptedAdsProvider* ads = nullptr;
    BoardScene s;
};

}  // namespace

TEST(RewardButton, AFinishedVideoPaysOnceThenWaitsAndCountsDown) {
    VideoSide v;
    v.open();
    EXPECT_EQ(v.label(), "+100") << "first start: available at once";
    EXPECT_TRUE(v.interactable());
    EXPECT_FALSE(v.loadingShown());

    ASSERT_TRUE(v.s.h.tap(kReward));
    // A provider that reports the same video more than once.
    v.ads->repeatFinish(kRewarded, ShowResult::Finished);
    v.ads->repeatFinish(kRewarded, ShowResult::Finished);
    v.s.h.step(3);
    EXPECT_EQ(v.ads->shown(), std::vector<std::string>{kRewarded});
    EXPECT_EQ(DataManager::coins, 100) << "paid once for one video";
    EXPECT_EQ(v.s.dm->saveInstance()->GetCoins(), 100);
    v.s.h.step(kCountFrames);
    EXPECT_EQ(v.s.h.find("Canvas/TopBar/Coins/CoinText")->getComponent<eng::Text>()->text, "100");
    // The stored end is the moment of payment plus the 10 second delay; it can be compared with
    // the current clock because the test has not advanced it since.
    EXPECT_EQ(eng::Prefs::getString(AdManager::kEndTimeKey), (v.clock.now + eng::TimeSpan(0, 0, 10)).toString());

    EXPECT_EQ(v.label(), "00:10");
    EXPECT_FALSE(v.interactable());
    EXPECT_FALSE(v.loadingShown());
    v.s.h.wait(5);
    v.clock.advance(eng::TimeSpan(0, 0, 5));
    // No frame runs after the clock moves, so this text was written during the wait of 5 seconds:
    // 10 - 5 = 5.
    EXPECT_EQ(v.label(), "00:05");
    v.tapReward();
    EXPECT_EQ(v.ads->shown().size(), 1u) << "a waiting button takes no tap";

    // Moves the clock to the full 10 seconds first, so that the stored end has passed when the
    // running count reaches zero; the extra 0.2 seconds carry the scene over that point.
    v.clock.advance(eng::TimeSpan(0, 0, 5));
    v.s.h.wait(5.2);
    EXPECT_EQ(v.label(), "+100");
    EXPECT_TRUE(v.interactable());
}

TEST(RewardButton, ASkippedOrFailedVideoPaysNothingAndStartsNoWait) {
    for (ShowResult r : {ShowResult::Skipped, ShowResult::Failed}) {
        SCOPED_TRACE(static_cast<int>(r));
        // The three frame delay leaves the loading state visible after the tap; five frames then
        // take the test past the result.
        VideoSide v({.ready = true, .result = r, .delayFrames = 3});
        v.open();
        ASSERT_TRUE(v.s.h.tap(kReward));
        EXPECT_EQ(v.label(), "...") << "loading while the video plays";
        EXPECT_FALSE(v.interactable());
        v.s.h.step(5);
        EXPECT_EQ(DataManager::coins, 0);
        EXPECT_FALSE(eng::Prefs::has(AdManager::kEndTimeKey));
        EXPECT_EQ(v.label(), "+100");
        EXPECT_TRUE(v.interactable());
        EXPECT_FALSE(v.loadingShown());
    }
}

TEST(RewardButton, WithNoFillItLoadsForAWhileAndNeverStaysStuck) {
    VideoSide v({.ready = false});
    v.open();
    ASSERT_TRUE(v.tapReward());
    EXPECT_EQ(v.label(), "...");
    EXPECT_TRUE(v.loadingShown());
    EXPECT_FALSE(v.interactable());
    v.s.h.wait(AdManager::kFillSeconds + 0.1);
    EXPECT_EQ(v.label(), "+100") << "no video came: available again";
    EXPECT_FALSE(v.loadingShown());
    EXPECT_TRUE(v.interactable());
    EXPECT_TRUE(v.ads->shown().empty());

    // A video that becomes ready while the button waits for one is shown then, and pays.
    ASSERT_TRUE(v.tapReward());
    v.s.h.wait(1);
    // Swaps in the default answer, a ready video, one second into the wait and without a second
    // tap; the earlier tap is still pending and gets its video.
    v.ads->set(kRewarded, {});
    v.s.h.step(3);
    EXPECT_EQ(v.ads->shown(), std::vector<std::string>{kRewarded});
    EXPECT_EQ(DataManager::coins, 100);
    EXPECT_EQ(v.label(), "00:10");
}

TEST(RewardButton, TheWaitingTimeSurvivesLeavingTheScreenAndARestart) {
    VideoSide v;
    v.open();
    ASSERT_TRUE(v.tapReward());
    ASSERT_EQ(DataManager::coins, 100);

    v.clock.advance(eng::TimeSpan(0, 0, 4));
    v.reopenBoard();
    EXPECT_EQ(v.label(), "00:06") << "resumed from the stored end";
    EXPECT_FALSE(v.interactable());

    // The preference is on disk: read afresh, as a restarted game would.
    eng::Prefs::reset();
    v.clock.advance(eng::TimeSpan(0, 0, 3));
    v.reopenBoard();
    EXPECT_EQ(v.label(), "00:03");

    // 4 + 3 + 3 uses up all 10 seconds, so the button is free at the stored end itself, without a
    // moment beyond it.
    v.clock.advance(eng::TimeSpan(0, 0, 3));
    v.reopenBoard();
    EXPECT_EQ(v.label(), "+100");
    EXPECT_TRUE(v.interactable());
}

TEST(RewardButton, AStoredEndBeyondOneWaitOrUnreadableLocksNothing) {
    struct Case {
        const char* why;
        std::string stored;  // empty: derived from the clock below
        eng::TimeSpan ahead;
        const char* label;
        const char* logged;
    };
    const Case cases[] = {
        {"clock set back by two hours", "", eng::TimeSpan(2, 0, 0), "+100", nullptr},
        {"just past one waiting time", "", eng::TimeSpan(0, 0, 11), "+100", nullptr},
        {"within one waiting time", "", eng::TimeSpan(0, 0, 5), "00:05", nullptr},
        {"already over", "", eng::TimeSpan(0, 0, -1), "+100", nullptr},
        {"not a date", "tomorrow", {}, "+100", "is not a date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VideoSide v;
        // Stored after the board is up but before open(), early enough for the button to take it
        // in. A case with its own stored text ignores ahead.
        eng::Prefs::setString(AdManager::kEndTimeKey, c.stored.empty() ? (v.clock.now + c.ahead).toString() : c.stored);
        v.open();
        EXPECT_EQ(v.label(), c.label);
        if (c.logged) EXPECT_TRUE(v.s.h.logged(c.logged));
        // A clock set back while the count runs: the next reading holds the lock to one waiting time.
        if (std::string(c.label) == "00:05") {
            // The stored end lay 5 seconds ahead and now lies 65 ahead, more than the 10 second
            // wait, so the button is free once the count has run out.
            v.clock.advance(eng::TimeSpan(0, 0, -60));
            v.s.h.wait(5.2);
            EXPECT_EQ(v.label(), "+100");
        }
    }
}

TEST(RewardButton, VideosOthersAskedForPayNothing) {
    VideoSide v;
    RewardedVideoState::doubleCoins = true;
    v.open();
    EXPECT_FALSE(RewardedVideoState::doubleCoins) << "a reward button being created clears the multiply mark";
    // The between-levels video and the multiply button's rewarded video end while the button shows.
    eng::Advertisement::show("video");
    v.s.h.step(2);
    // No reward tap came before, so even a finish of the button's own placement pays nothing:
    // payment depends on having asked.
    v.ads->repeatFinish(kRewarded, ShowResult::Finished);
    v.s.h.step(2);
    EXPECT_EQ(DataManager::coins, 0);
    EXPECT_EQ(v.label(), "+100");
    EXPECT_FALSE(eng::Prefs::has(AdManager::kEndTimeKey));
}

TEST(RewardButton, TheVideoSideTurnsBackToTheHints) {
    VideoSide v;
    DataManager::coins = 200;
    v.open();
    ASSERT_TRUE(v.s.h.tap("Canvas/HintsPopup/ADcanvas/Back"));
    v.s.h.wait(0.6);
    auto answer = v.s.h.command("tap Canvas/HintsPopup/Panel/Reveal");
    ASSERT_TRUE(answer.value("ok", false)) << "the hints take taps again: " << answer.dump();
    EXPECT_EQ(DataManager::coins, 200 - 75);
}

TEST(RewardButton, WithoutVideoAdsNeitherTheButtonNorGetCoinsIsShown) {
    BoardScene s([](DataManager&) { rewardstest::scriptedAds(); });
    s.dm->adsSettings.videoAds = false;
    s.play({category("Animals", {"cat"})});
    ASSERT_TRUE(s.h.tap("Canvas/Board/HintsButton"));
    EXPECT_FALSE(s.h.find("Canvas/HintsPopup/Panel/GetCoins", true));
}

TEST(RewardButton, CountdownText) {
    // 9983 ms still reads as ten seconds, a negative rest as zero, and hours appear from one hour
    // on without turning into days: 26 hours stay 26:00:00.
    const std::pair<double, const char*> cases[] = {
        {10000, "00:10"}, {9983, "00:10"}, {1, "00:01"}, {0, "00:00"}, {-50, "00:00"},
        {65000, "01:05"}, {3599000, "59:59"}, {(3600 + 5 * 60 + 3) * 1000.0, "1:05:03"}, {26 * 3600 * 1000.0, "26:00:00"},
    };
    for (auto [ms, text] : cases) EXPECT_EQ(AdManager::GetRemainingTime(ms), text) << ms;
    EXPECT_EQ(AdManager::ParseWaitingTime("1.02:00:00"), eng::TimeSpan(1, 2, 0, 0));
    // Unreadable text falls back to ten seconds.
    EXPECT_EQ(AdManager::ParseWaitingTime("soon"), eng::TimeSpan(0, 0, 10));
}
