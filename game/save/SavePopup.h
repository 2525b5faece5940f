// SavePopup — the offer of a cloud copy of the progress that is ahead of this device's: it shows the
// copy's coins and, one line per category, its name in the current language and its level, below
// what the "info" label already says. `yes` hands the copy to the accept action; `no` closes the
// popup and keeps everything. The escape key presses `no`, Enter `yes`.
#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/data/DataToSave.h"

class SavePopup : public eng::Component {
    ENG_COMPONENT(SavePopup)
public:
    eng::CompRef<eng::Text> coins, info;
    eng::CompRef<eng::Button> yes, no;

    void reflect(eng::FieldVisitor& f) override;

    // Fills the labels from `newData` and arms the buttons; `saveFromGP` receives the record on yes.
    void OnStart(DataToSave newData, std::function<void(const DataToSave&)> saveFromGP);

private:
    void close();
};
