/*
 * Drives the reward button as a small state machine advanced once per frame. A tap goes through
 * ShowAd to a loading state, the ads listener's finish callback pays the coins and stores the end
 * of the wait, and update turns that stored end into a countdown. Two flags link the steps:
 * isADseen says a wait is running, and timerSet says currentTime is fresh enough to compare with
 * endTime. The countdown itself runs on frame times, and the clock is read again at its end to
 * decide whether the button is released.
 */
#include "game/rewards/AdManager.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Registry.h"
#include "game/board/Coins.h"
#include "game/data/GameData.h"

ENG_REGISTER_COMPONENT(AdManager);

namespace {
const char* kRewarded = eng::Advertisement::kRewardedPlacement;
}  // namespace

void AdManager::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("timeLabel", timeLabel);
}

eng::TimeSpan AdManager::ParseWaitingTime(const std::string& text) {
    // A negative span is refused like unreadable text, while zero is accepted and means no wait at
    // all, since LockLeft then returns zero for every end.
    if (auto span = eng::TimeSpan::parse(text); span && *span >= eng::TimeSpan::zero()) return *span;
    eng::log::error("delayBetweenAds \"" + text + "\" is not a time span [days.]hours:minutes:seconds; 00:00:10 is used");
    return eng::TimeSpan(0, 0, 10);
}

eng::TimeSpan AdManager::LockLeft(eng::DateTime end, eng::DateTime now, eng::TimeSpan wait) {
    const eng::TimeSpan left = end - now;
    // With a wait of 10 s, an end 8 s ahead gives 8 s, but an end 30 s ahead gives zero.
    if (left <= eng::TimeSpan::zero() || left > wait) return eng::TimeSpan::zero();
    return left;
}

eng::DateTime AdManager::ReadEndTime() {
    // The minimum date lies before any present clock reading, so LockLeft treats it as a wait
    // already over.
    if (!eng::Prefs::has(kEndTimeKey)) return eng::DateTime::minValue();
    const std::string text = eng::Prefs::getString(kEndTimeKey);
    if (auto t = eng::DateTime::parse(text)) return *t;
    eng::log::warning("The stored end of the video waiting time \"" + text + "\" is not a date; the reward button is free");
    return eng::DateTime::minValue();
}

bool AdManager::CanWatchNow() {
    const GameData* dm = GameData::Instance;
    if (!dm || !dm->adsSettings.videoAds || dm->adsSettings.adMob) return false;
    if (!eng::Advertisement::isReady(kRewarded)) return false;
    if (!eng::Prefs::has(kEndTimeKey)) return true;
    const auto end = eng::DateTime::parse(eng::Prefs::getString(kEndTimeKey));
    if (!end) return true;
    // Repeats the ten-second fallback of ParseWaitingTime without its log line; the two must stay
    // equal, or this answer and the button would disagree.
    auto wait = eng::TimeSpan::parse(dm->adsSettings.delayBetweenAds);
    if (!wait || *wait < eng::TimeSpan::zero()) wait = eng::TimeSpan(0, 0, 10);
    return LockLeft(*end, eng::DateTime::now(), *wait) == eng::TimeSpan::zero();
}

std::string AdManager::GetRemainingTime(double ms) {
    // Whole seconds rounded up: a wait of ten seconds reads 00:10 from its first frame, and 00:00 only
    // once it is over.
    const eng::TimeSpan left = eng::TimeSpan::fromSeconds(std::ceil(std::max(ms, 0.0) / 1000.0));
    // Hours come from the total ticks, so days are folded in: 90,000,000 ms reads "25:00:00".
    const long long hours = left.ticks() / eng::TimeSpan::TicksPerHour;
    char buf[32];
    if (hours > 0)
        std::snprintf(buf, sizeof buf, "%lld:%02d:%02d", hours, left.minutes(), left.seconds());
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d", left.minutes(), left.seconds());
    return buf;
}

void AdManager::awake() {
    eng::Advertisement::addListener(this);
    doubleCoins = false;
    // Without game data videosUsed_ stays false, and the button is hidden below.
    if (const GameData* dm = GameData::Instance) {
        coinsReward = dm->adsSettings.coinsAdReward;
        timeBtwnADs = dm->adsSettings.delayBetweenAds;
        videosUsed_ = dm->adsSettings.videoAds && !dm->adsSettings.adMob;
    }
    // Must precede CheckAd, which measures the lock against wait_.
    wait_ = ParseWaitingTime(timeBtwnADs);
    adButton.set(getComponent<eng::Button>());
    if (!videosUsed_) {
        // Without videos to watch the button could never pay.
        object()->setActive(false);
        return;
    }
    if (eng::Button* b = adButton.get()) {
        eng::Ref<AdManager> self(this);
        connect(b->onClick, [self] {
            if (AdManager* m = self.get()) m->ShowAd();
        });
    }
    endTime = ReadEndTime();
    CheckAd();
}

// Leaves requested_ alone, so a video asked for before the button was disabled can still pay.
void AdManager::onEnable() {
    if (!videosUsed_) return;
    isADseen = false;
    countIsReady = false;
    SetLoading(false);
    CheckAd();
}

void AdManager::onDestroy() { eng::Advertisement::removeListener(this); }

void AdManager::showAvailable() {
    if (eng::Button* b = adButton.get()) b->interactable = true;
    if (eng::Text* t = timeLabel.get()) t->text = "+" + std::to_string(coinsReward);
}

void AdManager::CheckAd() {
    currentTime = eng::DateTime::now();
    timerSet = true;
    if (LockLeft(endTime, currentTime, wait_) > eng::TimeSpan::zero())
        isADseen = true;
    else
        showAvailable();
}

void AdManager::update() {
    if (!videosUsed_) return;
    if (isADseen && timerSet) {
        _remainingTime = LockLeft(endTime, currentTime, wait_);
        if (_remainingTime > eng::TimeSpan::zero()) {
            tcounter = _remainingTime.totalMilliseconds();
            countIsReady = true;
        } else {
            isADseen = false;
        }
    } else if (!loading) {
        showAvailable();
    }
    // Has to follow the branch above: once timerSet is off, showAvailable runs on countdown frames
    // too, and StartCountdown then overwrites its label and disables the button again.
    if (countIsReady) StartCountdown();

    if (!loading) return;
    // The loading state ends with the video's finish; these two cases would otherwise hold it for ever.
    if (requested_ && eng::Advertisement::isShowing()) {
        loadingFor_ = 0;
        return;
    }
    // Unscaled time keeps both limits running while game time is slowed or stopped.
    loadingFor_ += eng::Time::unscaledDeltaTime;
    if (!requested_ && eng::Advertisement::isReady(kRewarded)) {
        ShowRewardedVideo();
    } else if (requested_ ? loadingFor_ >= kLostFinishSeconds : loadingFor_ >= kFillSeconds) {
        if (requested_) eng::log::warning("The rewarded video ended without a finish report; the reward button is free again");
        // From here a late finish report is ignored by onAdFinish.
        requested_ = false;
        SetLoading(false);
    }
}

void AdManager::StartCountdown() {
    timerSet = false;
    tcounter -= static_cast<double>(eng::Time::deltaTime) * 1000.0;
    Timeformat = GetRemainingTime(tcounter);
    if (eng::Text* t = timeLabel.get()) t->text = Timeformat;
    if (eng::Button* b = adButton.get()) b->interactable = false;
    if (tcounter <= 0) {
        countIsReady = false;
        // The next update compares this reading with endTime: if time is left the countdown
        // restarts from it, otherwise isADseen is cleared.
        currentTime = eng::DateTime::now();
        timerSet = true;
    }
}

void AdManager::ShowAd() {
    if (!videosUsed_ || loading || isADseen) return;
    StartLoading();
    ShowRewardedVideo();
}

void AdManager::StartLoading() {
    timerSet = false;
    SetLoading(true);
    if (eng::Button* b = adButton.get()) b->interactable = false;
    if (eng::Text* t = timeLabel.get()) t->text = "...";
}

void AdManager::SetLoading(bool value) {
    if (eng::SceneObject* o = object()->find("noConnection")) o->setActive(value);
    loading = value;
    loadingFor_ = 0;
}

bool AdManager::ShowRewardedVideo() {
    if (eng::Advertisement::isReady(kRewarded)) {
        // Set before show, so that a finish reported from inside that call would still be
        // accepted.
        requested_ = true;
        loadingFor_ = 0;
        eng::Advertisement::show(kRewarded);
        return true;
    }
    if (!loading) StartLoading();
    return false;
}

void AdManager::onAdFinish(const std::string& placement, eng::ShowResult result) {
    if (!requested_ || placement != kRewarded) return;
    // Cleared before paying, so a repeated callback stops at the check above.
    requested_ = false;
    if (result == eng::ShowResult::Finished) {
        Common::EarnCoins(coinsReward, true);
        SetLoading(false);
        StartTimer();
    } else {
        SetLoading(false);
    }
}

void AdManager::onAdError(const std::string& message) { eng::log::error("ads: " + message); }

void AdManager::StartTimer() {
    currentTime = eng::DateTime::now();
    timerSet = true;
    endTime = currentTime + wait_;
    // Stored at once, so the lock does not depend on this object living on.
    eng::Prefs::setString(kEndTimeKey, endTime.toString());
    isADseen = true;
}
