// AdManager — the reward button: the player watches a rewarded video ("rewardedVideo") and gets
// `coinsReward` coins (the ads settings' `coinsAdReward`); then the button waits `timeBtwnADs` (the
// settings' `delayBetweenAds`, [days.]hours:minutes:seconds) and counts it down on `timeLabel`.
// Where the button is shown is up to the scenes; every reward button shares one waiting time.
//
// States: available ("+100", interactable) → loading ("...", the child "noConnection" shown, not
// interactable) → waiting (the countdown, not interactable) after a finished video, or back to
// available after a skipped or failed one → available when the waiting time is over. With no
// video to show the loading state waits `kFillSeconds` of real time for one to become ready (and
// shows it then), and goes back to available after that; it never stays stuck.
//
// The end of the waiting time is stored under the preference "endTime" ("yyyy-MM-dd HH:mm:ss", local
// time) and read again whenever the button is created or enabled, so the lock survives leaving the
// screen and a restart. Each clock reading holds the lock to at most one waiting time from now: an
// end further away (the clock was set back, or the value is damaged) releases the button, and a
// value that does not read as a date counts as none, with a warning.
//
// Payment: a button pays only for the video it asked for itself, once, on the first Finished
// callback of that video; a skipped or failed one pays nothing and starts no waiting time. Videos
// others asked for (the multiply button, the between-levels video) and repeated callbacks are
// ignored. Ads callbacks reach it on the main thread (engine/services/Ads.h).
//
// Without video ads in the settings (`videoAds` off, or `adMob` on) the button is not shown.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/DateTime.h"
#include "engine/services/Ads.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/board/LevelFlow.h"

// `doubleCoins` comes from RewardedVideoState (the level flow reads it).
class AdManager : public eng::Component, public eng::AdsListener, public RewardedVideoState {
    ENG_COMPONENT(AdManager)
public:
    static constexpr const char* kEndTimeKey = "endTime";
    static constexpr float kFillSeconds = 4.f;
    // A video that ended without its finish reaching the button is given up after this long.
    static constexpr float kLostFinishSeconds = 2.f;

    // Authored.
    eng::CompRef<eng::Text> timeLabel;  // "+" and the reward, "..." while loading, or the countdown

    // Copied from the settings when created.
    eng::CompRef<eng::Button> adButton;  // the own button
    int coinsReward = 100;
    std::string timeBtwnADs = "00:00:10";

    bool isADseen = false;       // a waiting time is running
    double tcounter = 0;         // the countdown, milliseconds
    eng::DateTime currentTime;   // the last clock reading
    eng::TimeSpan _remainingTime;
    eng::DateTime endTime;       // end of the waiting time
    std::string Timeformat;      // the last countdown text
    bool timerSet = false;       // currentTime was just read and may be compared with endTime
    bool countIsReady = false;   // the countdown is running
    bool loading = false;        // a video was asked for and has not ended

    void reflect(eng::FieldVisitor& f) override;

    // Reads the clock: the waiting state when a waiting time is running, else available.
    void CheckAd();
    // The button's tap: loading, then the video when one is ready.
    void ShowAd();
    void StartLoading();
    void SetLoading(bool value);
    // Shows the rewarded video when it is ready (true); otherwise loading (false).
    bool ShowRewardedVideo();
    // A waiting time from now, stored under "endTime".
    void StartTimer();
    // One frame of the countdown.
    void StartCountdown();
    // The countdown text of `ms` milliseconds in whole seconds rounded up: "MM:SS", with the hours
    // before them ("H:MM:SS") from one hour on. Negative times read as zero.
    static std::string GetRemainingTime(double ms);
    // The waiting time the settings' text gives; an unreadable text gives ten seconds, logged.
    static eng::TimeSpan ParseWaitingTime(const std::string& text);
    // The lock left at `now` for a stored end: zero when the end has passed, or when it lies more
    // than `wait` ahead.
    static eng::TimeSpan LockLeft(eng::DateTime end, eng::DateTime now, eng::TimeSpan wait);
    // The stored end of the waiting time; the minimum date when there is none or it does not read.
    static eng::DateTime ReadEndTime();
    // A reward button could show a video for coins now: videos are on in the settings, no waiting
    // time runs and a rewarded video is ready. Quiet about unreadable settings and preferences (the
    // reward button itself reports them).
    static bool CanWatchNow();

    void onAdFinish(const std::string& placement, eng::ShowResult result) override;
    void onAdError(const std::string& message) override;

protected:
    void awake() override;
    void onEnable() override;
    void update() override;
    void onDestroy() override;

private:
    void showAvailable();
    eng::TimeSpan wait_{0, 0, 10};
    bool videosUsed_ = false;
    bool requested_ = false;  // our video was shown and its finish has not come
    float loadingFor_ = 0;    // real seconds in the loading state without a video on screen
};
