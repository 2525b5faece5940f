/*
 * Fills the popup in one pass from the results that LevelManager holds in its static fields. Text
 * formatting and the guarded continue step come from WinPopup, so both popups show and do the
 * same. Afterwards two events matter: a multiplied reward rewrites the cost text, and a click
 * moves on.
 */
#include "game/ui/SimpleWinPopup.h"

#include "engine/core/SceneObject.h"
#include "engine/resources/Registry.h"
#include "game/board/LevelManager.h"
#include "game/board/Coins.h"
#include "game/rewards/MultiplyCoinsButton.h"
#include "game/start/DataManager.h"
#include "game/common/MenuSound.h"
#include "game/ui/WinPopup.h"

ENG_REGISTER_COMPONENT(SimpleWinPopup);

void SimpleWinPopup::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("answer", answer);
    f.field("cost", cost);
    f.field("continueButton", continueButton);
    f.field("description", description);
    f.field("doubleCoins", doubleCoins);
}

void SimpleWinPopup::awake() {
    if (LevelManager::type != GameType::ChoseAnAnswer) MenuSound::Play("trill");
    const int coins = LevelManager::completeLvlCoins;
    if (answer) answer->text = WinPopup::AnswerText(LevelManager::rightAnswer);
    if (cost) cost->text = WinPopup::CostText(coins);
    // The handler holds the label by reference and looks it up at each payout, so a label that is
    // gone is skipped. The total replaces the old text: 60 shows as "+60".
    connect(MultiplyCoinsButton::OnRewardMultiplied, [label = cost](int total) {
        if (eng::Text* t = label.get()) t->text = WinPopup::CostText(total);
        Common::ShowCoinsText();
    });
    Common::ShowCoinsText();
    if (eng::Button* b = continueButton.get()) {
        eng::CompRef<eng::Button> ref = continueButton;
        connect(b->onClick, [ref] { WinPopup::Continue(ref.get()); });
    }
    const DataManager* dm = DataManager::Instance;
    if (dm && dm->imageDescriptionButton && !LevelManager::imageDescription.empty() && description)
        description->object()->setActive(true);
    if (dm && dm->multipleCoinsAdReward && coins > 0 && doubleCoins) doubleCoins->object()->setActive(true);
}
