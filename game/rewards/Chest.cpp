/*
 * Runs a timed coin chest from one stored number, the clock ticks of its last opening. At start
 * that number is read back and the button is locked if the waiting time still runs; each update
 * then either rewrites the countdown or unlocks the button. A tap stores the new moment, locks the
 * button, pays the coins and shows the reward object until a task or the disabling of the chest
 * hides it.
 */
#include "game/rewards/Chest.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Registry.h"
#include "game/board/Coins.h"
#include "game/data/GameData.h"

ENG_REGISTER_COMPONENT(Chest);

void Chest::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("key", key);
    f.field("msToWait", msToWait);
    f.field("chestTimer", chestTimer);
    f.field("chestButton", chestButton);
    f.field("RewardInfo", RewardInfo);
    f.field("reward", reward);
    f.field("TimeToFade", TimeToFade);
}

std::optional<uint64_t> Chest::ReadLastOpen() {
    if (!eng::Prefs::has(kLastOpenKey)) return std::nullopt;
    const std::string text = eng::Prefs::getString(kLastOpenKey);
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The parser stops at the first character that is no digit and still reports success, so
    // "12ab" is caught only by comparing the end pointer. A number too big for 64 bits is caught
    // by the error code.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        eng::log::warning("The stored last chest opening \"" + text + "\" is not a number; the chest is ready");
        return std::nullopt;
    }
    return value;
}

float Chest::RemainingSeconds() const {
    const auto now = static_cast<uint64_t>(eng::DateTime::now().ticks());
    // A last opening after now would count as a lock longer than one waiting time.
    if (lastChestOpen > now) return -std::numeric_limits<float>::infinity();
    // The subtraction stays in whole ticks and only the small result becomes a float, which could
    // not hold a full tick count exactly. Two seconds after an opening, 20,000,000 ticks give 2000
    // ms, and a wait of 5000 ms leaves 3 s.
    const float elapsedMs = static_cast<float>((now - lastChestOpen) / 10000);
    return (msToWait - elapsedMs) / 1000.f;
}

bool Chest::IsChestReady() {
    // Exactly zero seconds left still counts as locked.
    if (RemainingSeconds() >= 0) return false;
    showReadyText();
    return true;
}

// Without game data the label reads "Undefined". The flag stays false until the data is ready,
// which makes update call this again each frame while the button is tappable.
void Chest::showReadyText() {
    const GameData* dm = GameData::Instance;
    if (eng::Text* t = chestTimer.get()) t->text = dm ? dm->GetLocalizedValue(key) : std::string("Undefined");
    readyTextFinal_ = dm && dm->isDataReady();
}

std::string Chest::TimeLeftText(float seconds) {
    // Rounded once as a whole, so 59.6 s reads 0h 01m 00s and never "60s".
    const long long total = std::max(0ll, std::llround(static_cast<double>(seconds)));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lldh %02lldm %02llds", total / 3600, total / 60 % 60, total % 60);
    return buf;
}

void Chest::awake() {
    if (eng::Button* b = chestButton.get()) {
        eng::Ref<Chest> self(this);
        connect(b->onClick, [self] {
            if (Chest* c = self.get()) c->ChestOpen();
        });
    }
}

void Chest::start() {
    if (eng::SceneObject* info = RewardInfo.get()) info->setActive(false);
    const std::optional<uint64_t> last = ReadLastOpen();
    if (!last) {
        // Called for the label alone, so the result is dropped.
        IsChestReady();
        return;
    }
    lastChestOpen = *last;
    if (!IsChestReady())
        if (eng::Button* b = chestButton.get()) b->interactable = false;
}

void Chest::update() {
    eng::Button* b = chestButton.get();
    if (!b) return;
    if (b->interactable) {
        // A chest shown before the texts were read shows the ready text once they are.
        if (!readyTextFinal_) showReadyText();
        return;
    }
    if (IsChestReady()) {
        b->interactable = true;
        return;
    }
    // The clock is read a second time here, so the value can have just passed below zero;
    // TimeLeftText holds it at 0h 00m 00s.
    if (eng::Text* t = chestTimer.get()) t->text = TimeLeftText(RemainingSeconds());
}

void Chest::ChestOpen() {
    eng::Button* b = chestButton.get();
    if (b && !b->interactable) return;
    // The moment is stored and the button locked before the coins are paid, so a second tap finds
    // the chest closed.
    lastChestOpen = static_cast<uint64_t>(eng::DateTime::now().ticks());
    eng::Prefs::setString(kLastOpenKey, std::to_string(lastChestOpen));
    if (b) b->interactable = false;
    Common::RewardCoins(reward, true);
    if (eng::SceneObject* info = RewardInfo.get()) {
        info->setActive(true);
        startTask(HideRewardInfo(), "HideRewardInfo");
    }
}

void Chest::onDisable() {
    // The task that would hide it stops with the chest.
    if (eng::SceneObject* info = RewardInfo.get()) info->setActive(false);
}

namespace {
eng::Task hideAfter(eng::Ref<eng::SceneObject> info, float seconds) {
    co_await eng::WaitSeconds(seconds);
    if (eng::SceneObject* o = info.get()) o->setActive(false);
}
}  // namespace

// The waiting runs in a free function that holds its own copies of the reference and the time, so
// it does not touch the chest after the wait.
eng::Task Chest::HideRewardInfo() { return hideAfter(RewardInfo, static_cast<float>(TimeToFade)); }
