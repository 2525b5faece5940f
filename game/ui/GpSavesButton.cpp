/*
 * Keeps the button's look in step with a static sign-in flag, which outlives single buttons.
 * Sign-in reports and each enabling both go through ChangeState, while a tap asks the DataManager
 * to sync.
 */
#include "game/ui/GpSavesButton.h"

#include "engine/anim/Animation.h"
#include "engine/core/StaticState.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/common/MenuSound.h"
#include "game/start/DataManager.h"

ENG_REGISTER_COMPONENT(GpSavesButton);

namespace {
// A static keeps its value between scenes, so its reset to signed out is registered here.
const bool kStaticsReset = eng::StaticState::add("GpSavesButton", [] { GpSavesButton::authenticated = false; });
}  // namespace

void GpSavesButton::awake() {
    eng::Ref<GpSavesButton> self(this);
    connect(DataManager::OnCloudSignInChanged, [self](bool signedIn) {
        if (GpSavesButton* b = self.get()) b->ChangeState(signedIn);
    });
    if (auto* button = getComponent<eng::Button>())
        connect(button->onClick, [] {
            MenuSound::Play("blup");
            if (DataManager* dm = DataManager::Instance) dm->SyncWithCloud();
        });
}

void GpSavesButton::onEnable() { ChangeState(authenticated); }

void GpSavesButton::ChangeState(bool value) {
    authenticated = value;
    // A false value is only stored; the animation and the image are left as they are.
    if (!value) return;
    if (auto* animation = getComponent<eng::Animation>()) animation->stop();
    if (auto* image = getComponent<eng::Image>()) image->color.a = 1.0f;
}
