// MultiplyCoinsButton — the double-coins button of the level-complete popups (the packed template
// "MultiplyCoins" beside the full popup's continue button; the simplified popup's own `doubleCoins`
// button): after a rewarded video the level's reward is paid again, multiplied.
//
// `multiplayer` reads the settings' `coinsMultiplayer` followed by "X" ("2X"). A tap asks for the
// video "rewardedVideo" and marks it as the multiply button's (RewardedVideoState::doubleCoins, so
// reward buttons and the between-levels video leave it alone). The button is interactable only
// while a video is ready, so with no fill it shows as unavailable instead of ignoring taps.
//
// When the video ends the button goes away, whatever the result. Finished pays the bonus once:
// (coinsMultiplayer − 1) × completeLvlCoins, or × completeLvlCoins / 2 (the stake) on
// choose-an-answer levels, whose reward is twice the stake; OnRewardMultiplied then (the bonus
// already in the balance) tells the popup the level's reward as now paid in all. Skipped or Failed pay nothing. Callbacks for videos it did
// not ask for, and repeated ones, change nothing.
//
// Without video ads in the settings (`videoAds` off, or `adMob` on) the button is not shown.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/services/Ads.h"
#include "engine/ui/Text.h"
#include "game/board/LevelFlow.h"
#include "game/data/LocalizationData.h"

class MultiplyCoinsButton : public eng::Component, public eng::AdsListener {
    ENG_COMPONENT(MultiplyCoinsButton)
public:
    eng::CompRef<eng::Text> multiplayer;  // authored: shows "2X"
    bool videoAds = false;                // copied from the ads settings when created
    bool adMob = false;

    // Raised once when the multiplied reward is paid, with the level's reward plus the bonus (the
    // level-complete popup shows it as its coins won).
    static inline eng::Event<int> OnRewardMultiplied;

    void reflect(eng::FieldVisitor& f) override;

    // The tap: marks the video as the multiply button's and shows it when it is ready.
    void ShowAd();
    bool ShowRewardedVideo();
    // The coins paid again for a level that paid `levelCoins` of mode `type`, held within int.
    static int Bonus(int levelCoins, int multiplier, GameType type);

    void onAdFinish(const std::string& placement, eng::ShowResult result) override;

protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    bool requested_ = false;
    bool ended_ = false;
};
