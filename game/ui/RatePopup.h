// RatePopup — asks the player to rate the game (the packed template "RatePopup", created by the
// board at the start of every `afterEeachLevel`-th level while "rate" is 0): `later` closes it (it comes back at
// the next matching level), `never` stores "rate" = 1 and closes it, `rate` runs RateApp. The escape
// key presses `later`.
//
// Rating opens the game's store page, the setting `appUrl`. Without a page to open — `appUrl` left
// at the placeholder default, empty, or not an http/https link — there is nothing to rate: the
// popup closes itself at once, before it is drawn, and the log says why once per run.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"

class RatePopup : public eng::Component {
    ENG_COMPONENT(RatePopup)
public:
    static constexpr int kReward = 1000;

    eng::CompRef<eng::Button> later, never, rate;

    void reflect(eng::FieldVisitor& f) override;

    // Stores "rate" = 1, closes the popup, pays kReward coins (once: never again after "rate" is
    // stored) and opens the store page.
    void RateApp();
    // The store page to open, or empty when there is none (see above).
    static std::string RateAddress();

protected:
    void awake() override;
    void start() override;

private:
    void close();
    bool closed_ = false;
};
