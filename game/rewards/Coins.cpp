// The coin store: DataManager's coin operations and the shared coin helpers.
#include "game/rewards/Coins.h"

#include <algorithm>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/board/BoardSound.h"
#include "game/board/LevelManager.h"
#include "game/board/UIManager.h"
#include "game/data/DataManager.h"
#include "game/save/SaveManager.h"

// The hint number is an index into the cost list, and one outside it changes nothing. The price is
// not compared with the balance here; EnoughCoinsForHint does that.
void DataManager::SpendCoins(int hint, std::any) {
    const auto& cost = LevelManager::GetCostValues();
    if (hint < 0 || hint >= static_cast<int>(cost.size())) return;
    coins = Common::AddCoins(coins, -static_cast<long long>(cost[static_cast<size_t>(hint)]));
    if (saveInstance()) saveInstance()->SetCoinsData(coins);
    Common::SetCoinsText();
}

void DataManager::EarnCoins(int value, bool sound) {
    coins = Common::AddCoins(coins, value);
    if (sound) BoardSound::Play("coins");
    if (saveInstance()) saveInstance()->SetCoinsData(coins);
    Common::SetCoinsText();
}

// Differs from EarnCoins in leaving the coin label alone: no new text and no nudge.
void DataManager::RewardCoins(int value, bool sound) {
    coins = Common::AddCoins(coins, value);
    if (sound) BoardSound::Play("coins");
    if (saveInstance()) saveInstance()->SetCoinsData(coins);
}

namespace Common {

// The sum is made in 64 bits and then clamped, so 2147483600 + 100 gives 2147483647.
int AddCoins(int balance, long long amount) {
    const long long sum = static_cast<long long>(balance) + amount;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void SetCoinsText() {
    if (UIManager::levelCompleted) return;
    eng::SceneObject* label = eng::World::get().findWithTag("coinText");
    if (!label) return;
    if (auto* anim = label->getComponent<eng::Animator>()) anim->Play("coinDrag");
    eng::Text* text = label->getComponent<eng::Text>();
    // The text may sit on the tagged object itself or on a child, so the child search is only the
    // fallback.
    if (!text) text = label->getComponentInChildren<eng::Text>();
    if (text) text->text = std::to_string(DataManager::coins);
}

bool EnoughCoinsForHint(int hint) { return EnoughCoinsForHint(hint, true); }

// A hint number outside the cost list has price 0, so any balance that is not negative covers it.
// On refusal SetCoinsText is called for its nudge, as the balance has not changed.
bool EnoughCoinsForHint(int hint, bool isSoundNeeded) {
    const auto& cost = LevelManager::GetCostValues();
    const int price = (hint >= 0 && hint < static_cast<int>(cost.size())) ? cost[static_cast<size_t>(hint)] : 0;
    if (DataManager::coins < price) {
        if (isSoundNeeded) BoardSound::Play("wrong");
        SetCoinsText();
        return false;
    }
    return true;
}

// A null object, a missing child or a child without a text component leaves everything as it was.
void SetUpCost(eng::SceneObject* go, int value) {
    if (!go) return;
    if (eng::SceneObject* cost = go->find("Image/cost"))
        if (auto* t = cost->getComponent<eng::Text>()) t->text = std::to_string(value);
}

}  // namespace Common
