/*
 * Offers one rewarded video that pays a level's coins again. On creation the button listens for
 * video results and hides itself when the settings rule videos out; otherwise a tap leads through
 * ShowAd to ShowRewardedVideo. Two flags steer the rest: one marks a video as asked for, so that
 * onAdFinish accepts its result, and the other marks the button as used up, which blocks further
 * taps.
 */
#include "game/rewards/MultiplyCoinsButton.h"

#include <algorithm>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Button.h"
#include "game/board/Coins.h"
#include "game/board/LevelManager.h"
#include "game/data/GameData.h"

ENG_REGISTER_COMPONENT(MultiplyCoinsButton);

namespace {
const char* kRewarded = eng::Advertisement::kRewardedPlacement;
}  // namespace

void MultiplyCoinsButton::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("multiplayer", multiplayer);
}

// With 50 coins and multiplier 3 the bonus is 2 × 50 = 100; in ChoseAnAnswer mode the base is 25
// and the bonus 50. The halving drops a remainder, so 5 coins count as 2. Multiplier 1 pays
// nothing.
int MultiplyCoinsButton::Bonus(int levelCoins, int multiplier, GameType type) {
    const long long base = type == GameType::ChoseAnAnswer ? levelCoins / 2 : levelCoins;
    const long long bonus = (static_cast<long long>(multiplier) - 1) * base;
    return static_cast<int>(std::clamp<long long>(bonus, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void MultiplyCoinsButton::awake() {
    // Registered before the early return below, so the removal in onDestroy has a match for a
    // hidden button too.
    eng::Advertisement::addListener(this);
    const GameData* dm = GameData::Instance;
    if (dm) {
        videoAds = dm->adsSettings.videoAds;
        adMob = dm->adsSettings.adMob;
    }
    if (eng::Text* t = multiplayer.get()) t->text = std::to_string(dm ? dm->coinsMultiplayer : 2) + "X";
    if (!videoAds || adMob) {
        object()->setActive(false);
        return;
    }
    if (auto* b = getComponent<eng::Button>()) {
        eng::Ref<MultiplyCoinsButton> self(this);
        connect(b->onClick, [self] {
            if (MultiplyCoinsButton* m = self.get()) m->ShowAd();
        });
    }
}

void MultiplyCoinsButton::onDestroy() { eng::Advertisement::removeListener(this); }

void MultiplyCoinsButton::update() {
    if (auto* b = getComponent<eng::Button>()) b->interactable = !requested_ && !ended_ && eng::Advertisement::isReady(kRewarded);
}

void MultiplyCoinsButton::ShowAd() {
    if (requested_ || ended_) return;
    RewardedVideoState::doubleCoins = true;
    if (videoAds && !adMob) ShowRewardedVideo();
}

bool MultiplyCoinsButton::ShowRewardedVideo() {
    if (!eng::Advertisement::isReady(kRewarded)) return false;
    // Set before the video is shown, because onAdFinish drops results while this is false, even
    // one that arrived during the call.
    requested_ = true;
    eng::Advertisement::show(kRewarded);
    return true;
}

void MultiplyCoinsButton::onAdFinish(const std::string& placement, eng::ShowResult result) {
    if (!requested_ || placement != kRewarded) return;
    // A result other than these three leaves the request open, so a later one can still settle it.
    if (result != eng::ShowResult::Finished && result != eng::ShowResult::Skipped && result != eng::ShowResult::Failed)
        return;
    // Cleared before paying, so a repeated callback stops at the first check and cannot pay twice.
    requested_ = false;
    if (result == eng::ShowResult::Finished) {
        const int levelCoins = LevelManager::completeLvlCoins;
        const int multiplier = GameData::Instance ? GameData::Instance->coinsMultiplayer : 2;
        const int bonus = Bonus(levelCoins, multiplier, LevelManager::type);
        // Paid first, so that the popup told of it shows the balance with the bonus.
        Common::EarnCoins(bonus, true);
        // The popup gets reward and bonus together, 50 + 100 = 150 in the example of Bonus,
        // clamped like the balance.
        OnRewardMultiplied.raise(Common::AddCoins(levelCoins, bonus));
    }
    ended_ = true;
    object()->setActive(false);
}
