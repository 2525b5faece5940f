/*
 * Asks for a rating and pays coins once for it, provided the game has a usable store address;
 * otherwise the popup removes itself as it awakes. The preference "rate" records that the question
 * is settled, whether by rating or by refusing. Every way out goes through close, which acts once.
 */
#include "game/ui/RatePopup.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/StaticState.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Registry.h"
#include "game/board/Coins.h"
#include "game/common/MenuSound.h"
#include "game/data/GameData.h"

ENG_REGISTER_COMPONENT(RatePopup);

namespace {
// Keeps the warning to one per run of the statics, however many popups are created.
bool gNoAddressLogged = false;
const bool kStaticsReset = eng::StaticState::add("RatePopup", [] { gNoAddressLogged = false; });
}  // namespace

void RatePopup::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("later", later);
    f.field("never", never);
    f.field("rate", rate);
}

std::string RatePopup::RateAddress() {
    const GameData* dm = GameData::Instance;
    // A default-constructed GameSettings supplies the placeholder to compare with, so the address
    // counts as set only when it differs from the default.
    if (!dm || dm->appUrl.empty() || dm->appUrl == GameSettings().appUrl) return {};
    if (!eng::Platform::isOpenableUrl(dm->appUrl)) return {};
    return dm->appUrl;
}

void RatePopup::awake() {
    if (!RateAddress().empty()) return;
    if (!gNoAddressLogged) {
        gNoAddressLogged = true;
        const GameData* dm = GameData::Instance;
        eng::log::warning("The rate popup is not offered: appUrl \"" + (dm ? dm->appUrl : std::string()) +
                          "\" is the placeholder or not an http/https link");
    }
    // Hidden at once, ahead of the destruction, so the popup is not seen.
    object()->setActive(false);
    close();
}

void RatePopup::start() {
    eng::Ref<RatePopup> self(this);
    if (eng::Button* b = later.get())
        connect(b->onClick, [self] {
            MenuSound::Play("blup");
            if (RatePopup* p = self.get()) p->close();
        });
    if (eng::Button* b = never.get())
        connect(b->onClick, [self] {
            MenuSound::Play("blup");
            // The same value that rating stores, so RateApp pays nothing after a refusal either.
            eng::Prefs::setInt("rate", 1);
            if (RatePopup* p = self.get()) p->close();
        });
    if (eng::Button* b = rate.get())
        connect(b->onClick, [self] {
            if (RatePopup* p = self.get()) p->RateApp();
        });
}

void RatePopup::close() {
    if (closed_) return;
    closed_ = true;
    eng::World::get().destroy(object());
}

void RatePopup::RateApp() {
    // A second tap before the popup is gone, or a second popup, must not pay again.
    if (closed_ || eng::Prefs::getInt("rate", 0) == 1) return;
    // Stored before the coins are paid, so that any further call already finds the reward taken.
    eng::Prefs::setInt("rate", 1);
    close();
    Common::EarnCoins(kReward, true);
    const std::string address = RateAddress();
    if (!address.empty()) eng::Platform::openUrl(address);
}
