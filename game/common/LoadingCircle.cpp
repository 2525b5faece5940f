/*
 * Counts updates and turns the circle one step on every fifth, leaving it alone if the reference
 * is empty.
 */
#include "game/common/LoadingCircle.h"

#include "engine/core/SceneObject.h"
#include "engine/resources/Registry.h"

ENG_REGISTER_COMPONENT(LoadingCircle);

void LoadingCircle::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("circle", circle);
    f.field("counter", counter);
}

void LoadingCircle::update() {
    ++counter;
    if (counter % kFramesPerStep != 0) return;
    if (eng::SceneObject* c = circle.get()) {
        // From -324 the step gives -360, which wraps to 0.
        float r = c->rect.rotation + kStepDegrees;
        // Kept in (-360, 0] so the angle never drifts in a long wait.
        if (r <= -360) r += 360;
        c->rect.rotation = r;
    }
}
