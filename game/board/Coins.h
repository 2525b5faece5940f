// The coin operations the screens share. The balance is GameData::coins; every change is stored in
// the save record through the progress (written with the next save) when there is one.
#pragma once
#include "engine/core/SceneObject.h"

namespace Common {

// Takes hint `hint`'s price on the current level (nothing for an unknown hint) and shows the balance.
void SpendCoins(int hint);
// Adds `value` (played with the "coins" sound when `sound`) and shows the balance.
void EarnCoins(int value, bool sound);
// Adds `value` like EarnCoins without updating the coin label (the win popup counts up on its own).
void RewardCoins(int value, bool sound);

// `balance` + `amount` held at the limits of int instead of overflowing: a damaged save or content
// file can carry amounts near them, and a wrapped sum would turn a fortune into a debt. `amount` is
// wide so that minus any int price fits.
int AddCoins(int balance, long long amount);

// Shows the balance on the scene object tagged "coinText", counting to it (CoinCounter), and nudges
// it (animator state "coinDrag"). Does nothing once the level is completed: the level-complete popup
// counts the label up to the new balance itself (ShowCoinsText) when it opens.
void SetCoinsText();
// SetCoinsText also once the level is completed.
void ShowCoinsText();
// True when the balance covers hint `hint`'s price (equal is enough); otherwise plays "wrong"
// (only when `isSoundNeeded`) and nudges the coin label.
bool EnoughCoinsForHint(int hint);
bool EnoughCoinsForHint(int hint, bool isSoundNeeded);
// Writes `value` into the text at the child path "Image/cost" of `go`.
void SetUpCost(eng::SceneObject* go, int value);

}  // namespace Common
