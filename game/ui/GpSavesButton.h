// GpSavesButton — the start menu's cloud-save button (the packed template "GP_button", created when
// the cloud copy is on). `authenticated` is whether the player is signed in to the cloud-save
// service; the service's reports reach `ChangeState` (DataManager::OnCloudSignInChanged). Signed
// in, the button's waiting animation stops and its image turns fully opaque; the stored state is
// applied again whenever the button is shown. A tap signs in when needed and fetches the cloud copy.
#pragma once
#include "engine/core/Component.h"

class GpSavesButton : public eng::Component {
    ENG_COMPONENT(GpSavesButton)
public:
    static inline bool authenticated = false;

    void ChangeState(bool value);

protected:
    void awake() override;
    void onEnable() override;
};
