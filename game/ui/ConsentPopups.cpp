/*
 * Drives the two ad-consent popups, which share one way of choosing. On start, each popup passes
 * its yes and no buttons to bindChoice, which colours the choice in force and sends taps to
 * HandleADconsent. That function keeps the game settings, the stored preference and the ads
 * service in step. Closing is separate from choosing: a popup is destroyed by its own confirm or
 * back button, and the choice has been recorded by then.
 */
#include "game/ui/ConsentPopups.h"

#include "engine/anim/Animator.h"
#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Registry.h"
#include "engine/services/Ads.h"
#include "game/common/Common.h"
#include "game/common/MenuSound.h"
#include "game/data/GameData.h"

ENG_REGISTER_COMPONENT(GDPRdialog);
ENG_REGISTER_COMPONENT(GDPRpopup);

namespace Common {

void HandleADconsent(bool state, eng::Button* yes, eng::Button* no) {
    GameData* dm = GameData::Instance;
    if (!dm) return;
    bool& nonpersonalized = dm->adsSettings.nonpersonalizedAds;
    // The setting is stored negated, hence the crossed test: with `nonpersonalized` false, a tap
    // on yes gives true == true and returns before the colours are touched.
    if (state == !nonpersonalized) return;
    ChangeColor(state ? yes : no);
    ChangeColor(state ? no : yes);
    nonpersonalized = !state;
    eng::Prefs::setInt("gdpr", nonpersonalized ? 1 : 0);
    eng::Advertisement::setPersonalizedAds(state);
}

}  // namespace Common

namespace {

// Without game data this is false, so the popup highlights yes.
bool nonpersonalizedNow() { return GameData::Instance && GameData::Instance->adsSettings.nonpersonalizedAds; }

// Highlights the choice in force and binds the two choice buttons.
template <class Popup>
void bindChoice(Popup& popup, eng::CompRef<eng::Button> yes, eng::CompRef<eng::Button> no) {
    // Must run before any tap, because HandleADconsent recolours the buttons only when the choice
    // changes.
    Common::ChangeColor(nonpersonalizedNow() ? no.get() : yes.get());
    if (eng::Button* b = yes.get())
        popup.connect(b->onClick, [yes, no] {
            MenuSound::Play("blup");
            Common::HandleADconsent(true, yes.get(), no.get());
        });
    if (eng::Button* b = no.get())
        popup.connect(b->onClick, [yes, no] {
            MenuSound::Play("blup");
            Common::HandleADconsent(false, yes.get(), no.get());
        });
}

}  // namespace

void GDPRdialog::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("confirm", confirm);
    f.field("yes", yes);
    f.field("no", no);
    f.field("more", more);
}

void GDPRdialog::start() {
    eng::Ref<GDPRdialog> self(this);
    if (eng::Button* b = confirm.get())
        connect(b->onClick, [self] {
            // Confirm may destroy the dialog, so the sound that follows uses nothing of it.
            if (GDPRdialog* d = self.get()) d->Confirm();
            MenuSound::Play("menus");
        });
    bindChoice(*this, yes, no);
}

void GDPRdialog::Confirm() {
    // The flag belongs to this instance and is not read back from the preference, so a newly
    // created dialog starts on its first page.
    if (!isConfirmed) {
        isConfirmed = true;
        eng::Prefs::setInt("confirmed", 1);
        if (auto* anim = getComponent<eng::Animator>()) anim->setBool("confirmed", true);
        return;
    }
    eng::World::get().destroy(object());
}

void GDPRpopup::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("consent", consent);
    f.field("ads", ads);
    f.field("yes", yes);
    f.field("no", no);
    f.field("back", back);
}

void GDPRpopup::start() {
    eng::Ref<GDPRpopup> self(this);
    if (eng::Button* b = ads.get())
        connect(b->onClick, [self] {
            MenuSound::Play("blup");
            if (GDPRpopup* p = self.get())
                if (auto* anim = p->getComponent<eng::Animator>()) anim->play("AdsConsentFlip");
        });
    bindChoice(*this, yes, no);
    if (eng::Button* b = back.get())
        connect(b->onClick, [self] {
            if (GDPRpopup* p = self.get()) eng::World::get().destroy(p->object());
            MenuSound::Play("blup");
        });
}
