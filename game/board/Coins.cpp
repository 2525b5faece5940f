/*
 * Changes the coin balance and keeps the save record and the label in step with it. Spending and
 * earning take the same path: AddCoins clamps the sum, storeCoins hands it to the progress, and
 * SetCoinsText refreshes the label.
 */
#include "game/board/Coins.h"

#include <algorithm>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/board/BoardSound.h"
#include "game/board/LevelManager.h"
#include "game/board/UIManager.h"
#include "game/data/GameData.h"
#include "game/save/Progress.h"
#include "game/common/CoinCounter.h"

namespace Common {

namespace {
void storeCoins() {
    if (Progress* p = Progress::Instance) p->SetCoins(GameData::coins);
}
}  // namespace

// Doesn't compare the price with the balance, so ask EnoughCoinsForHint first; otherwise the
// balance can drop below zero.
void SpendCoins(int hint) {
    const auto& cost = LevelManager::GetCostValues();
    if (hint < 0 || hint >= static_cast<int>(cost.size())) return;
    // The price is widened before the minus sign, since negating the lowest int would overflow.
    GameData::coins = AddCoins(GameData::coins, -static_cast<long long>(cost[static_cast<size_t>(hint)]));
    storeCoins();
    SetCoinsText();
}

void EarnCoins(int value, bool sound) {
    GameData::coins = AddCoins(GameData::coins, value);
    if (sound) BoardSound::Play("coins");
    storeCoins();
    SetCoinsText();
}

void RewardCoins(int value, bool sound) {
    GameData::coins = AddCoins(GameData::coins, value);
    if (sound) BoardSound::Play("coins");
    storeCoins();
}

// The sum is made in long long and then clamped: 2147483000 + 1000 gives 2147483647.
int AddCoins(int balance, long long amount) {
    const long long sum = static_cast<long long>(balance) + amount;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void SetCoinsText() {
    if (!UIManager::levelCompleted) ShowCoinsText();
}

void ShowCoinsText() {
    eng::SceneObject* label = eng::World::get().findWithTag("coinText");
    if (!label) return;
    if (auto* anim = label->getComponent<eng::Animator>()) anim->play("coinDrag");
    // The text may sit on the tagged object itself or on a child of it.
    eng::Text* text = label->getComponent<eng::Text>();
    if (!text) text = label->getComponentInChildren<eng::Text>();
    CoinCounter::Show(text, GameData::coins);
}

bool EnoughCoinsForHint(int hint) { return EnoughCoinsForHint(hint, true); }

bool EnoughCoinsForHint(int hint, bool isSoundNeeded) {
    const auto& cost = LevelManager::GetCostValues();
    // An unknown hint costs 0 here, which matches SpendCoins taking nothing for it.
    const int price = (hint >= 0 && hint < static_cast<int>(cost.size())) ? cost[static_cast<size_t>(hint)] : 0;
    if (GameData::coins < price) {
        if (isSoundNeeded) BoardSound::Play("wrong");
        // The balance has not changed; this call only draws the eye to the label.
        SetCoinsText();
        return false;
    }
    return true;
}

void SetUpCost(eng::SceneObject* go, int value) {
    if (!go) return;
    if (eng::SceneObject* cost = go->find("Image/cost"))
        if (auto* t = cost->getComponent<eng::Text>()) t->text = std::to_string(value);
}

}  // namespace Common
