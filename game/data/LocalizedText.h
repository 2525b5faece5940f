// LocalizedText — fills the text label on its object with the current language's UI text for `key`
// once the game data is ready: at its start when the data is ready then, otherwise as soon as it is
// (tested once per frame while the object is active; a label hidden before it was filled is filled
// when it is shown again). The label is filled once: a language change reloads the scenes, and so
// the labels.
#pragma once
#include "engine/core/Component.h"
#include "game/data/LocalizationData.h"

class LocalizedText : public eng::Component {
    ENG_COMPONENT(LocalizedText)
public:
    ElementType key = ElementType::play_button;
    bool isToUpperNeeded = false;  // show the text in upper case

    void reflect(eng::FieldVisitor& f) override;

    // The waiting task that fills the label (started before the first frame).
    static eng::Task Initialize(eng::Ref<LocalizedText> self);

protected:
    void start() override;
    void onEnable() override;

private:
    // Fills the label now when the data is ready, otherwise starts the waiting task.
    void fill();

    bool started_ = false;
    bool filled_ = false;
};
