// The ad-consent popups of the start menu and the choice they share.
//
// GDPRdialog (the packed template "GDPR_dialog", created at first start while "confirmed" is 0):
// the first page explains the use of data for ads and offers personalised (`yes`) or
// non-personalised (`no`) ads, the current choice highlighted; the first tap on `confirm` stores
// "confirmed" = 1 and turns the dialog to its second page (animator flag "confirmed", the part
// `more`); the second tap closes it.
//
// GDPRpopup (the packed template "GDPR", opened by the start menu's consent button): `ads` turns it
// to the choice side (animator state "AdsConsentFlip") with `yes` and `no`; `back` closes it.
//
// The choice is recorded at once: the ads settings' `nonpersonalizedAds`, the preference "gdpr"
// (1 non-personalised, 0 personalised) and the ads service (eng::Advertisement::setPersonalizedAds).
#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Button.h"

namespace Common {
// The player chose personalised ads (`state` true) or not. A choice already in force changes
// nothing; otherwise the highlights of `yes` and `no` swap (Common::ChangeColor) and the choice is
// recorded as above.
void HandleADconsent(bool state, eng::Button* yes, eng::Button* no);
}  // namespace Common

class GDPRdialog : public eng::Component {
    ENG_COMPONENT(GDPRdialog)
public:
    bool isConfirmed = false;
    eng::CompRef<eng::Button> confirm, yes, no;
    eng::Ref<eng::SceneObject> more;  // the second page

    void reflect(eng::FieldVisitor& f) override;

    // The first time: records the confirmation and turns the page; the second time: closes.
    void Confirm();

protected:
    void start() override;
};

class GDPRpopup : public eng::Component {
    ENG_COMPONENT(GDPRpopup)
public:
    eng::Ref<eng::SceneObject> consent;  // the front side
    eng::CompRef<eng::Button> ads, yes, no, back;

    void reflect(eng::FieldVisitor& f) override;

protected:
    void start() override;
};
