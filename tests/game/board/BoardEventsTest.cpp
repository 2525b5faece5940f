// The board's static events outlive the board: leaving it takes the board's own listeners and
// nobody else's.
#include <gtest/gtest.h>

#include <any>

#include "engine/core/World.h"
#include "game/rewards/HintPopup.h"
#include "tests/game/board/BoardFixture.h"

using boardtest::BoardScene;
using boardtest::category;

namespace {

// A listener elsewhere in the game (a menu, a saver) that stays across scene loads.
class StaticEventsListener : public eng::Component {
    ENG_COMPONENT(StaticEventsListener)
public:
    int hints = 0, completions = 0, popups = 0;

protected:
    void awake() override {
        connect(UIManager::OnHintUsed, [this](int, std::any) { ++hints; });
        connect(UIManager::OnLevelComplete, [this] { ++completions; });
        connect(HintPopup::OnHintPopupClicked, [this](HintPopupButtons*) { ++popups; });
    }
};

}  // namespace

TEST(BoardEvents, LeavingTheBoardKeepsOtherListenersAndDropsItsOwn) {
    BoardScene s;
    eng::SceneObject* keeper = eng::World::get().create("Keeper");
    keeper->surviveSceneLoad = true;
    auto* listener = keeper->addComponent<StaticEventsListener>();
    s.play({category("Animals", {"cat", "dog"})});

    // On the board a hint reaches the board (which has it paid for) and the other listener.
    const int coins = DataManager::coins;
    UIManager::HintEvent(0, std::any());
    const int price = coins - DataManager::coins;
    ASSERT_GT(price, 0);
    EXPECT_EQ(listener->hints, 1);

    s.h.loadScene(0);
    s.h.step(2);
    ASSERT_EQ(s.board(), nullptr);
    const int left = DataManager::coins;
    const int level = LevelManager::GetCurrentState()->currentLevel;
    UIManager::HintEvent(0, std::any());
    UIManager::OnLevelComplete.raise();
    HintPopup::OnHintPopupClicked.raise(nullptr);
    EXPECT_EQ(listener->hints, 2);
    EXPECT_EQ(listener->completions, 1);
    EXPECT_EQ(listener->popups, 1);
    // Nothing of the board answers any more: no hint paid, no level completed.
    EXPECT_EQ(DataManager::coins, left);
    EXPECT_EQ(LevelManager::GetCurrentState()->currentLevel, level);

    // Back on the board, a hint is paid once, not once per visit.
    s.play({category("Animals", {"cat", "dog"})});
    const int again = DataManager::coins;
    UIManager::HintEvent(0, std::any());
    EXPECT_EQ(again - DataManager::coins, price);
    EXPECT_EQ(listener->hints, 3);
}
