// The coin operations the screens share (the balance itself is DataManager::coins; earning and
// spending are DataManager members).
#pragma once
#include "engine/core/SceneObject.h"

namespace Common {

// `balance` + `amount` held at the limits of int instead of overflowing: a damaged save or content
// file can carry amounts near them, and a wrapped sum would turn a fortune into a debt. `amount` is
// wide so that minus any int price fits.
int AddCoins(int balance, long long amount);

// Shows the balance on the scene object tagged "coinText" and nudges it (animator state
// "coinDrag"). Does nothing once the level is completed, so the win popup's count-up is not spoiled.
void SetCoinsText();
// True when the balance covers hint `hint`'s price (equal is enough); otherwise plays "wrong"
// (only when `isSoundNeeded`) and nudges the coin label.
bool EnoughCoinsForHint(int hint);
bool EnoughCoinsForHint(int hint, bool isSoundNeeded);
// Writes `value` into the text at the child path "Image/cost" of `go`.
void SetUpCost(eng::SceneObject* go, int value);

}  // namespace Common
