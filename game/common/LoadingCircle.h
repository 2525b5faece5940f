// LoadingCircle — the spinning wait indicator (template "LoadingCircle"): every fifth frame since
// it started, `circle` turns by 36° clockwise as the player sees it, so one turn takes 50 frames.
#pragma once
#include "engine/core/Component.h"

class LoadingCircle : public eng::Component {
    ENG_COMPONENT(LoadingCircle)
public:
    static constexpr int kFramesPerStep = 5;
    static constexpr float kStepDegrees = -36;  // rotation is counter-clockwise

    eng::Ref<eng::SceneObject> circle;
    int counter = 0;

    void reflect(eng::FieldVisitor& f) override;

protected:
    void update() override;
};
