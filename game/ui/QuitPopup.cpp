/*
 * Asks before quitting: one button requests the quit, the other destroys the popup, so a later
 * question needs a new instance.
 */
#include "game/ui/QuitPopup.h"

#include "engine/core/Platform.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"
#include "game/common/MenuSound.h"

ENG_REGISTER_COMPONENT(QuitPopup);

void QuitPopup::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("yes", yes);
    f.field("no", no);
}

void QuitPopup::start() {
    MenuSound::Play("menus");
    if (eng::Button* b = yes.get()) connect(b->onClick, [] { eng::Platform::requestQuit(0); });
    // A checked reference, so a second tap on an already destroyed popup does nothing.
    eng::Ref<eng::SceneObject> popup(object());
    if (eng::Button* b = no.get())
        connect(b->onClick, [popup] {
            MenuSound::Play("blup");
            if (eng::SceneObject* p = popup.get()) eng::World::get().destroy(p);
        });
}
