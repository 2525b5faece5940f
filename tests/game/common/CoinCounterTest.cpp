// The coin label counts to a new balance while the balance itself changes at once.
#include "game/common/CoinCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/World.h"
#include "game/board/Coins.h"
#include "game/data/GameData.h"
#include "tests/game/board/BoardFixture.h"

namespace {

// Reads the coin label between frames while the harness steps by hand. One test earns and spends
// coins through Common::EarnCoins on a running board and compares the label with GameData::coins
// at the half and at the end of kCountFrames. The other calls CoinCounter::Show on a bare label
// and gives it a new target in mid-count.
TEST(CoinCounter, CountsToEachNewValueInHalfASecond) {
    boardtest::BoardScene s;
    s.play({boardtest::category("Animals", {"cat"})});
    eng::Text* label = s.h.find("Canvas/TopBar/Coins/CoinText")->getComponent<eng::Text>();
    ASSERT_EQ(label->text, "200") << "the first value shows at once";

    struct Case {
        int earn;
    } cases[] = {{100}, {-250}, {0}};
    // Each case starts from the balance the one before left: 200 goes to 300, then to 50, and the
    // zero case stays at 50.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.earn);
        const int before = GameData::coins;
        Common::EarnCoins(c.earn, false);
        EXPECT_EQ(GameData::coins, before + c.earn) << "the balance changes at once";
        s.h.step(kCountFrames / 2);
        const int halfway = std::stoi(label->text);
        if (c.earn != 0) {
            EXPECT_NE(halfway, before);
            EXPECT_NE(halfway, before + c.earn);
            EXPECT_GT(std::abs(halfway - before), std::abs(c.earn) / 2) << "eased out: most of the way at half time";
        }
        // Taking the remainder instead of a second half makes the two steps add up to kCountFrames
        // also when that count is odd.
        s.h.step(kCountFrames - kCountFrames / 2);
        EXPECT_EQ(label->text, std::to_string(before + c.earn));
    }
}

TEST(CoinCounter, ANewValueWhileCountingRunsOnFromTheShownNumber) {
    test::Harness h(test::demoScreen());
    eng::SceneObject* o = eng::World::get().create("Label");
    auto* text = o->addComponent<eng::Text>();
    CoinCounter::Show(text, 0);
    // The first Show has put the counter component on the label's object; the later calls give
    // this same counter new targets.
    auto* counter = o->getComponent<CoinCounter>();
    ASSERT_NE(counter, nullptr);
    CoinCounter::Show(text, 1000);
    h.step(10);
    const int midway = counter->shown();
    ASSERT_GT(midway, 0);
    ASSERT_LT(midway, 1000);
    CoinCounter::Show(text, 2000);
    h.step(1);
    EXPECT_GE(counter->shown(), midway) << "no jump back to the start";
    h.step(kCountFrames);
    EXPECT_EQ(text->text, "2000");
    EXPECT_EQ(counter->target(), 2000);
}

}  // namespace
