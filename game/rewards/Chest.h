// Chest — a chest button that gives `reward` coins and then locks for `msToWait` milliseconds,
// showing the time left as "0h 00m 05s" on `chestTimer`; when the time is over the label shows the
// localized text of `key` and the chest can be opened again. Placed on a menu screen by the scene;
// the chest binds its own button's tap to ChestOpen.
//
// The moment of the last opening is stored under the preference "LastChestOpen" as decimal ticks
// (100 ns since 0001-01-01, local time), written at every opening and read before the first frame,
// so the lock survives restarts. A missing value means never opened; one that is not a number counts
// as never opened, with a warning. A stored moment later than now (the clock was set back, or the
// value is damaged) would hold the lock for more than one waiting time: the chest is ready then.
//
// After an opening `RewardInfo` is shown for `TimeToFade` seconds. The coins go through
// Common::RewardCoins (the coin labels of menus follow the balance themselves).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/data/LocalizationData.h"

class Chest : public eng::Component {
    ENG_COMPONENT(Chest)
public:
    static constexpr const char* kLastOpenKey = "LastChestOpen";

    // Authored.
    ElementType key = ElementType::collect_reward;  // the text shown when the chest is ready
    float msToWait = 5000;
    eng::CompRef<eng::Text> chestTimer;
    eng::CompRef<eng::Button> chestButton;
    eng::Ref<eng::SceneObject> RewardInfo;
    int reward = 10;
    int TimeToFade = 3;  // seconds

    uint64_t lastChestOpen = 0;  // ticks of the last opening

    void reflect(eng::FieldVisitor& f) override;

    // True (and the label shows the ready text) when the waiting time since the last opening is over.
    bool IsChestReady();
    // The chest's tap: stores the moment, locks, pays, shows RewardInfo for a while.
    void ChestOpen();
    // Waits TimeToFade seconds, then hides RewardInfo.
    eng::Task HideRewardInfo();
    // Seconds left of the waiting time now (negative once it is over).
    float RemainingSeconds() const;
    // "Hh MMm SSs" for `seconds` left, rounded to the nearest second (halves away from zero).
    static std::string TimeLeftText(float seconds);
    // The stored moment of the last opening; nothing when there is none or it is not a number.
    static std::optional<uint64_t> ReadLastOpen();

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDisable() override;

private:
    void showReadyText();
    bool readyTextFinal_ = false;  // the ready text was read from loaded content
};
