/*
 * Drives a button's press animation through one Animator flag. Pointer down sets the flag, pointer
 * up and enabling clear it, and the Animator's transitions turn its changes into scaling. An
 * object without an Animator receives a controller built here in code, so both kinds of button run
 * through the same flag.
 */
#include "game/common/ButtonAnim.h"

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Button.h"

ENG_REGISTER_COMPONENT(ButtonAnim);

namespace {

// Released ends in Normal through its exit time, but a new press takes it straight back to
// Pressed. Pressed ends at scale 0.92 and Released starts there, so the two numbers must change
// together or the button jumps.
nlohmann::json pressController() {
    auto scaleClip = [](float from, float to, float seconds, const char* ease) {
        return nlohmann::json{
            {"length", seconds},
            {"curves", {{{"property", "scale"}, {"ease", ease}, {"keys", {{0, {from, from}}, {seconds, {to, to}}}}}}}};
    };
    return {
        {"parameters", {{ButtonAnim::kFlag, false}}},
        {"states",
         {{{"name", "Normal"}},
          {{"name", "Pressed"}, {"clip", scaleClip(1.f, 0.92f, 0.08f, "outQuad")}},
          {{"name", "Released"}, {"clip", scaleClip(0.92f, 1.f, 0.18f, "outBack")}}}},
        {"defaultState", "Normal"},
        {"transitions",
         {{{"from", "Normal"}, {"to", "Pressed"}, {"when", {{ButtonAnim::kFlag, true}}}},
          {{"from", "Released"}, {"to", "Pressed"}, {"when", {{ButtonAnim::kFlag, true}}}},
          {{"from", "Pressed"}, {"to", "Released"}, {"when", {{ButtonAnim::kFlag, false}}}},
          {{"from", "Released"}, {"to", "Normal"}, {"exitTime", 1}}}},
    };
}

}  // namespace

eng::Animator* ButtonAnim::animator() const { return getComponent<eng::Animator>(); }

void ButtonAnim::awake() {
    if (animator()) return;
    // Built before it is attached: an Animator reads its controller when it is first enabled.
    auto a = std::make_unique<eng::Animator>();
    a->controller = pressController();
    object()->attach(std::move(a));
}

void ButtonAnim::onEnable() {
    // A button disabled while held may miss its pointer up; clearing the flag here keeps it from
    // coming back pressed.
    if (eng::Animator* a = animator()) a->setBool(kFlag, false);
}

void ButtonAnim::onPointerDown(eng::PointerEventData&) {
    // An object with no Button component still shows the press; only a Button that is not
    // interactable blocks it.
    if (const eng::Button* b = getComponent<eng::Button>(); b && !b->isInteractable()) return;
    if (eng::Animator* a = animator()) a->setBool(kFlag, true);
}

void ButtonAnim::onPointerUp(eng::PointerEventData&) {
    // Release does not test interactability, so a button switched off while held still springs
    // back.
    if (eng::Animator* a = animator()) a->setBool(kFlag, false);
}
