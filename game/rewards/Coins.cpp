// STUBS — placeholder bodies for DataManager's coin operations (declared in
// game/data/DataManager.h). The coins and hints work replaces this file with the real bodies
// (prices, the coin label, sounds).
#include "game/data/DataManager.h"
#include "game/save/SaveManager.h"

void DataManager::SpendCoins(int, std::any) {}

void DataManager::EarnCoins(int value, bool) {
    coins += value;
    if (saveInstance()) saveInstance()->SetCoinsData(coins);
}

void DataManager::RewardCoins(int value, bool) {
    coins += value;
    if (saveInstance()) saveInstance()->SetCoinsData(coins);
}
