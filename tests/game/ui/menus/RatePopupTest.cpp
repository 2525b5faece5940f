// The rate popup on the board: the levels it is offered at, its three answers, the back key, and a
// game without a store page to open.
#include <gtest/gtest.h>

#include "engine/io/Prefs.h"
#include "game/ui/RatePopup.h"
#include "tests/game/board/BoardFixture.h"
#include "tests/game/rewards/RewardsFixture.h"

using boardtest::BoardScene;
using boardtest::category;

namespace {

constexpr const char* kPopup = "Canvas/RatePopup";
constexpr const char* kStore = "https://store.example.org/lexipic-test";

struct Rating {
    explicit Rating(std::string appUrl = kStore)
        : s([appUrl](DataManager& dm) {
              dm.isRatePopupNeeded = true;
              dm.afterEeachLevel = 5;
              dm.appUrl = appUrl;
          }) {
        std::vector<std::string> answers(20, "cat");
        levels = category("Animals", answers);
    }
    // Opens the board on level `n` of the category (the first board of this scene: leaving a board
    // saves its own level over the record).
    bool offeredAt(int n) {
        s.dm->saveInstance()->SetDirectoryState(std::make_shared<LevelInfo>("Animals", n));
        s.open({levels});
        s.h.step(2);
        return s.h.find(kPopup, true) != nullptr;
    }
    // Leaves the board and comes back to the same level.
    bool offeredAgain() {
        s.h.loadScene(1);
        s.h.step(2);
        return s.h.find(kPopup, true) != nullptr;
    }

    BoardScene s;
    TasksDictionary levels;
    rewardstest::OpenedLinks opened;
};

}  // namespace

TEST(RatePopup, OfferedEveryFewLevelsAndLaterKeepsItComing) {
    std::vector<int> offered;
    for (int n : {1, 2, 5, 6, 7, 10, 11, 16}) {
        Rating r;
        eng::Prefs::setInt("rate", 0);
        if (!r.offeredAt(n)) continue;
        offered.push_back(n);
        ASSERT_TRUE(r.s.h.tap(std::string(kPopup) + "/Panel/Later"));
        r.s.h.step(1);
        EXPECT_FALSE(r.s.h.find(kPopup));
        EXPECT_EQ(eng::Prefs::getInt("rate", -1), 0);
    }
    EXPECT_EQ(offered, (std::vector<int>{6, 11, 16}));
}

TEST(RatePopup, NeverStopsTheOffers) {
    Rating r;
    ASSERT_TRUE(r.offeredAt(6));
    ASSERT_TRUE(r.s.h.tap(std::string(kPopup) + "/Panel/Never"));
    EXPECT_EQ(eng::Prefs::getInt("rate", 0), 1);
    EXPECT_TRUE(r.opened.links.empty());
    EXPECT_FALSE(r.offeredAgain());
}

TEST(RatePopup, RatingPaysAThousandCoinsOnceAndOpensTheStorePage) {
    Rating r;
    DataManager::coins = 5;
    ASSERT_TRUE(r.offeredAt(6));
    r.s.h.takeSounds();
    RatePopup* popup = r.s.h.find(kPopup)->getComponent<RatePopup>();
    popup->RateApp();
    popup->RateApp();  // a second tap before the popup is gone
    r.s.h.step(1);
    EXPECT_EQ(DataManager::coins, 1005);
    EXPECT_EQ(r.s.dm->saveInstance()->GetCoins(), 1005);
    EXPECT_EQ(eng::Prefs::getInt("rate", 0), 1);
    EXPECT_EQ(r.opened.links, std::vector<std::string>{kStore});
    EXPECT_FALSE(r.s.h.find(kPopup));
    const auto sounds = r.s.h.takeSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), std::string("coins")), 1);
    EXPECT_FALSE(r.offeredAgain());
}

TEST(RatePopup, HoldingBackClosesItWithoutAnAnswer) {
    Rating r;
    ASSERT_TRUE(r.offeredAt(6));
    r.s.h.key("escape");
    r.s.h.step(1);
    EXPECT_FALSE(r.s.h.find(kPopup));
    EXPECT_FALSE(eng::Prefs::has("rate"));
    EXPECT_TRUE(r.offeredAgain());
}

TEST(RatePopup, NotOfferedWithoutAStorePageToOpen) {
    for (const std::string& appUrl : {GameSettings().appUrl, std::string(), std::string("market://details?id=lexipic")}) {
        SCOPED_TRACE(appUrl);
        Rating r(appUrl);
        EXPECT_FALSE(r.offeredAt(6));
        EXPECT_TRUE(r.s.h.logged("The rate popup is not offered"));
        EXPECT_EQ(DataManager::coins, r.s.dm->startCoins);
    }
}
