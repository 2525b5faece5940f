// The double-coins button of both level-complete popups: the reward paid again once after a
// finished video, nothing after a skipped or failed one, unavailable without fill, and no
// between-levels video right after it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "engine/core/World.h"
#include "engine/render/Png.h"
#include "engine/ui/Text.h"
#include "game/rewards/MultiplyCoinsButton.h"
#include "tests/game/board/BoardFixture.h"
#include "tests/game/rewards/RewardsFixture.h"

using boardtest::BoardScene;
using boardtest::category;
using eng::ShowResult;

namespace {

constexpr const char* kFullButton = "Canvas/WinPopup/Buttons/Extras/MultiplyCoins";
constexpr const char* kFullCost = "Canvas/WinPopup/Reward/Text";
constexpr const char* kSimpleButton = "Canvas/SimpleWinPopup/Panel/Extras/DoubleCoins";
constexpr const char* kSimpleCost = "Canvas/SimpleWinPopup/Panel/Reward/Text";
// The placement behind the button. It is separate from the "video" placement shown between levels,
// so the two can be counted apart.
constexpr const char* kRewarded = "rewardedVideo";

// A board whose first level is solved with `coins` won; the popup's double-coins button is up.
struct Solved {
    // Brings a board to the moment after a win. The lambda sets up the ads and the popup's options
    // on the DataManager, then the body plays a category of three levels, so that another level
    // follows the solved one.
    Solved(int coins, bool simplified, eng::ScriptedAdsProvider::Answer rewarded = {}, GameType type = GameType::Default)
        : s([this, simplified, rewarded](DataManager& dm) {
              ads = &rewardstest::scriptedAds();
              ads->set(kRewarded, rewarded);
              dm.multipleCoinsAdReward = true;
              dm.simplifiedWinPopup = simplified;
              dm.coinsMultiplayer = 2;
          }),
          button(simplified ? kSimpleButton : kFullButton),
          cost(simplified ? kSimpleCost : kFullCost) {
        s.play({category("Animals", {"cat", "dog", "cow"})});
        s.dm->adsSettings.videoAds = true;
        s.dm->adsSettings.adMob = false;
        // Type and reward have to be in place before LevelCompleted runs, because the popup shows
        // this reward and the bonus depends on both.
        LevelManager::type = type;
        LevelManager::completeLvlCoins = coins;
        s.board()->startTask(s.board()->LevelCompleted(0));
        s.h.wait(1.8);  // the full popup adds the button 1.7 s after it opens
        // Taken once the popup is up, so the tests compare against this balance and see only what
        // the button adds.
        before = DataManager::coins;
    }
    bool shown() const { return s.h.find(button, true) != nullptr; }
    // The result of find is used directly here and in interactable(), so the path has to exist in
    // the scene. Use shown() to ask whether the button is there.
    std::string text(const std::string& path) const { return s.h.find(path)->getComponent<eng::Text>()->text; }
    bool interactable() const { return s.h.find(button)->getComponent<eng::Button>()->interactable; }

    // Has to stay declared before s. Members are initialised in declaration order, and the lambda
    // handed to s writes this pointer; if s came first, the nullptr initialiser could run
    // afterwards and wipe it.
    eng::ScriptedAdsProvider* ads = nullptr;
    BoardScene s;
    std::string button, cost;
    int before = 0;
};

}  // namespace

TEST(MultiplyCoins, AFinishedVideoPaysTheRewardAgainOnceOnBothPopups) {
    for (bool simplified : {false, true}) {
        SCOPED_TRACE(simplified ? "simplified popup" : "full popup");
        Solved p(30, simplified);
        ASSERT_TRUE(p.shown());
        EXPECT_EQ(p.text(p.button + "/Label"), "2X");
        EXPECT_EQ(p.text(p.cost), "+30");
        EXPECT_TRUE(p.interactable());
        if (const char* out = std::getenv("LEXIPIC_SHOTS"))  // for looking at the popup by eye
            eng::savePngFile(std::string(out) + (simplified ? "/simple_win_double.png" : "/win_double.png"), *p.s.h.screenshot());

        ASSERT_TRUE(p.s.h.tap(p.button));
        EXPECT_TRUE(RewardedVideoState::doubleCoins);
        // Reports the end of the same video a second time. The balance below must still have grown
        // by 30, not 60, so the payment has to be tied to the first report.
        p.ads->repeatFinish(kRewarded, ShowResult::Finished);
        p.s.h.step(3);
        EXPECT_EQ(DataManager::coins, p.before + 30) << "the bonus is paid once";
        // The bonus has to reach the save record as well as the running balance.
        EXPECT_EQ(p.s.dm->saveInstance()->GetCoins(), p.before + 30);
        // The popup shows reward and bonus together: 30 + 30.
        EXPECT_EQ(p.text(p.cost), "+60");
        EXPECT_FALSE(p.shown()) << "the button goes after its video";
        p.s.h.wait(1);
        EXPECT_EQ(eng::World::get().findWithTag("coinText")->getComponentInChildren<eng::Text>()->text,
                  std::to_string(p.before + 30))
            << "the counter over the popup shows the bonus";
    }
}

TEST(MultiplyCoins, ASkippedOrFailedVideoPaysNothingAndTheButtonGoes) {
    // Both ways of not finishing have to behave alike: no coins, an unchanged reward text, and no
    // second try, since the button disappears.
    for (ShowResult r : {ShowResult::Skipped, ShowResult::Failed}) {
        SCOPED_TRACE(static_cast<int>(r));
        Solved p(30, false, {.ready = true, .result = r});
        ASSERT_TRUE(p.s.h.tap(kFullButton));
        p.s.h.step(3);
        EXPECT_EQ(DataManager::coins, p.before);
        EXPECT_EQ(p.text(kFullCost), "+30");
        EXPECT_FALSE(p.shown());
    }
}

TEST(MultiplyCoins, WithoutAVideoReadyTheButtonIsUnavailable) {
    Solved p(30, false, {.ready = false});
    ASSERT_TRUE(p.shown());
    EXPECT_FALSE(p.interactable());
    // The result of the tap is ignored on purpose: what counts is that no ad was shown and no coin
    // moved.
    p.s.h.tap(kFullButton);
    p.s.h.step(3);
    EXPECT_TRUE(p.ads->shown().empty());
    EXPECT_EQ(DataManager::coins, p.before);
    EXPECT_TRUE(p.shown());
    // A default Answer is a video that is ready and finishes. One step is enough for the open
    // popup to notice it, so readiness has to be looked at again while the popup is up.
    p.ads->set(kRewarded, {});
    p.s.h.step(1);
    EXPECT_TRUE(p.interactable()) << "available as soon as a video is";
}

TEST(MultiplyCoins, NoBetweenLevelsVideoRightAfterADoubledReward) {
    // The pass without doubling proves that a video really is due here. Without it, the count of
    // zero after doubling would say nothing.
    for (bool doubled : {false, true}) {
        SCOPED_TRACE(doubled ? "doubled" : "not doubled");
        Solved p(30, false);
        p.s.dm->adsSettings.showAdAfterLevel = 1;  // due after every level
        if (doubled) {
            ASSERT_TRUE(p.s.h.tap(kFullButton));
            p.s.h.step(3);
        }
        ASSERT_TRUE(p.s.h.tap("Canvas/WinPopup/Buttons/Continue"));
        p.s.h.step(3);
        const auto& shown = p.ads->shown();
        // The rewarded video is in the same list under its own name, so only "video" is counted.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string("video")), doubled ? 0 : 1);
    }
}

// The bonus is the reward times (multiplier - 1). On choice levels the stake, half the reward,
// takes the reward's place and is halved first in whole numbers: 41 at 3 gives 20 * 2 = 40, not
// 41.
TEST(MultiplyCoins, BonusIsTheRewardTimesTheMultiplierLessOneAndTheStakeOnChoiceLevels) {
    struct Case {
        int reward, multiplier;
        GameType type;
        int bonus;
    };
    // Twice this value does not fit an int, so the last case expects the bonus to stop at the
    // limit instead of wrapping to a negative number.
    const int big = std::numeric_limits<int>::max();
    const Case cases[] = {
        {30, 2, GameType::Default, 30},       {30, 3, GameType::Pixel, 60},
        {40, 2, GameType::ChoseAnAnswer, 20}, {41, 3, GameType::ChoseAnAnswer, 40},
        {30, 1, GameType::Default, 0},        {big, 3, GameType::Default, big},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MultiplyCoinsButton::Bonus(c.reward, c.multiplier, c.type), c.bonus) << c.reward << " x" << c.multiplier;

    // After a choose-an-answer level with stake 20 (reward 40) the popup reads +60.
    Solved p(40, false, {}, GameType::ChoseAnAnswer);
    ASSERT_TRUE(p.s.h.tap(kFullButton));
    p.s.h.step(3);
    // Half of 40 is the stake of 20, and the multiplier of 2 set in Solved pays it once more.
    EXPECT_EQ(DataManager::coins, p.before + 20);
    EXPECT_EQ(p.text(kFullCost), "+60");
}
