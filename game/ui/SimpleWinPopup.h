// SimpleWinPopup — the simplified level-complete popup (the packed template "SimpleWinPopup", which
// the board creates under its main canvas when DataManager::simplifiedWinPopup is on): the answer,
// the coins won and a continue button, with the description and double-coins buttons (authored
// inactive) shown when the settings and the level allow them; a doubled reward shows on `cost`.
// Everything happens at creation.
#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class SimpleWinPopup : public eng::Component {
    ENG_COMPONENT(SimpleWinPopup)
public:
    eng::CompRef<eng::Text> answer, cost;
    eng::CompRef<eng::Button> continueButton, description, doubleCoins;

    void reflect(eng::FieldVisitor& f) override;

protected:
    void awake() override;
};
