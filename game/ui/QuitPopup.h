// QuitPopup — the question "Quit the game?" (the packed template "QuitPopup"), which the escape
// key opens over the start menu: `yes` quits the application, `no` (and Escape again) closes the
// question and leaves the menu as it was.
#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Button.h"

class QuitPopup : public eng::Component {
    ENG_COMPONENT(QuitPopup)
public:
    eng::CompRef<eng::Button> yes, no;

    void reflect(eng::FieldVisitor& f) override;

protected:
    void start() override;
};
