// The chest on the category list: first opening, the lock and its countdown text, reopening, the
// stored moment across a restart, and clocks set back or damaged values.
#include <gtest/gtest.h>

#include "engine/io/Prefs.h"
#include "engine/ui/Text.h"
#include "game/rewards/Chest.h"
#include "tests/game/rewards/RewardsFixture.h"
#include "tests/game/ui/menus/MenuFixture.h"

using menutest::StartMenu;

namespace {

// Opens the category list on a start menu and follows the chest through opening, lock and
// countdown under a test clock. Opening stores the clock's ticks under Chest::kLastOpenKey, and
// the lock and its text follow from that moment, msToWait and the current clock. Tests therefore
// move the clock and then run one frame before reading the chest. restart() reloads the menu, so
// the new chest has to find its lock in the stored value.
constexpr const char* kChest = "Canvas/Directories/Rewards/Chest";
constexpr const char* kInfo = "Canvas/Directories/Rewards/RewardInfo";

struct ChestOnList {
    // `waitMs` replaces the sample's waiting time when given.
    explicit ChestOnList(float waitMs = 0) : waitMs_(waitMs) { open(); }
    void open() {
        m.openList();
        // A reloaded menu brings a chest with the sample's waiting time again, so the replacement
        // is applied whenever the list is opened here.
        if (waitMs_ > 0) chest()->msToWait = waitMs_;
        m.h.step(1);
    }
    // Leaves the list and opens it again after reloading the start menu (a fresh chest).
    void restart() {
        m.load();
        open();
    }
    Chest* chest() const { return m.h.find(kChest)->getComponent<Chest>(); }
    std::string label() const { return m.h.find(std::string(kChest) + "/Timer")->getComponent<eng::Text>()->text; }
    bool ready() const { return m.h.find(kChest)->getComponent<eng::Button>()->interactable; }

    // Declared before the menu, so the test clock is in place when the menu and its chest are
    // created.
    rewardstest::TestClock clock;
    StartMenu m;

private:
    float waitMs_;
};

}  // namespace

TEST(Chest, FirstStartIsReadyAndAnOpeningPaysLocksAndShowsTheMessage) {
    ChestOnList c;
    const std::string readyText = c.m.dm->GetLocalizedValue(ElementType::collect_reward);
    EXPECT_TRUE(c.ready());
    EXPECT_EQ(c.label(), readyText);
    EXPECT_FALSE(c.m.h.find(kInfo, true));
    const int before = DataManager::coins;
    const int reward = c.chest()->reward;

    ASSERT_TRUE(c.m.h.tap(kChest));
    EXPECT_EQ(DataManager::coins, before + reward);
    EXPECT_EQ(c.m.dm->saveInstance()->GetCoins(), before + reward);
    EXPECT_EQ(eng::Prefs::getString(Chest::kLastOpenKey), std::to_string(c.clock.now.ticks()));
    EXPECT_FALSE(c.ready());
    EXPECT_TRUE(c.m.h.find(kInfo, true)) << "the message shows after an opening";
    c.m.h.step(1);
    // Worked out from the chest's own waiting time, so the check does not depend on the number the
    // sample sets.
    EXPECT_EQ(c.label(), Chest::TimeLeftText(c.chest()->msToWait / 1000.f));
    c.m.h.step(kCountFrames);
    EXPECT_EQ(c.m.h.find("Canvas/Directories/Header/Coins/Text")->getComponent<eng::Text>()->text,
              std::to_string(before + reward))
        << "the list's coin label follows";

    // The result of the tap is left unchecked; the unchanged balance is the proof.
    c.m.h.tap(kChest);
    EXPECT_EQ(DataManager::coins, before + reward) << "a locked chest pays nothing";
    c.m.h.wait(c.chest()->TimeToFade + 0.1);
    EXPECT_FALSE(c.m.h.find(kInfo, true));
}

TEST(Chest, CountsDownAndOpensAgainWhenTheWaitIsOver) {
    ChestOnList c(3'600'000);
    ASSERT_TRUE(c.m.h.tap(kChest));
    c.clock.advance(eng::TimeSpan(0, 0, 90));
    // One hour less 90 seconds is 58 minutes 30 seconds.
    c.m.h.step(1);
    EXPECT_EQ(c.label(), "0h 58m 30s");
    // 90 seconds plus 58:30 is exactly the hour, and at that moment the chest is still locked; one
    // millisecond more frees it.
    c.clock.advance(eng::TimeSpan(0, 58, 30));
    c.m.h.step(1);
    EXPECT_FALSE(c.ready()) << "not before the wait is over";
    c.clock.advance(eng::TimeSpan::fromMilliseconds(1));
    c.m.h.step(1);
    EXPECT_TRUE(c.ready());
    EXPECT_EQ(c.label(), c.m.dm->GetLocalizedValue(ElementType::collect_reward));
    const int before = DataManager::coins;
    ASSERT_TRUE(c.m.h.tap(kChest));
    EXPECT_EQ(DataManager::coins, before + c.chest()->reward);
}

TEST(Chest, TheLockSurvivesARestart) {
    ChestOnList c(3'600'000);
    ASSERT_TRUE(c.m.h.tap(kChest));
    eng::Prefs::reset();  // read afresh from the file, as a restarted game does
    c.clock.advance(eng::TimeSpan(0, 30, 0));
    c.restart();
    EXPECT_FALSE(c.ready());
    EXPECT_EQ(c.label(), "0h 30m 00s");
}

TEST(Chest, AMomentAfterNowOrAnUnreadableOneLeavesTheChestReady) {
    struct Case {
        const char* why;
        std::string stored;
        bool ready;
        const char* logged;
    };
    rewardstest::TestClock clock;
    // Builds a stored value in the form an opening writes, ticks as decimal text; a positive
    // offset lies after the clock's now, as when the clock was set back.
    const auto at = [&](eng::TimeSpan offset) { return std::to_string((clock.now + offset).ticks()); };
    const Case cases[] = {
        {"clock set back by a day", at(eng::TimeSpan(1, 0, 0, 0)), true, nullptr},
        {"clock set back by a second", at(eng::TimeSpan(0, 0, 1)), true, nullptr},
        {"opened a minute ago", at(eng::TimeSpan(0, 0, -60)), false, nullptr},
        {"not a number", "soon", true, "is not a number"},
        {"a negative number", "-5", true, "is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        StartMenu m;
        eng::Prefs::setString(Chest::kLastOpenKey, c.stored);
        m.openList();  // the chest reads the moment before its first frame (the sample waits hours)
        EXPECT_EQ(m.h.find(kChest)->getComponent<eng::Button>()->interactable, c.ready);
        if (c.logged) EXPECT_TRUE(m.h.logged(c.logged));
    }
}

TEST(Chest, TimeLeftReadsHoursMinutesAndRoundedSeconds) {
    // Seconds are rounded before they are split into units, so 59.6 carries into the minute and
    // 3599.5 into the hour instead of showing 60 seconds. A negative rest counts as zero.
    const std::pair<float, const char*> cases[] = {
        {5, "0h 00m 05s"},      {4.7f, "0h 00m 05s"},   {4.4f, "0h 00m 04s"},   {3510, "0h 58m 30s"},
        {59.6f, "0h 01m 00s"},  {3599.5f, "1h 00m 00s"}, {3661, "1h 01m 01s"},  {14400, "4h 00m 00s"},
        {-3, "0h 00m 00s"},
    };
    for (auto [seconds, text] : cases) EXPECT_EQ(Chest::TimeLeftText(seconds), text) << seconds;
}
