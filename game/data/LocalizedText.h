// LocalizedText — fills the text label on its object with the current language's UI text for `key`
// once the game data is ready (tested once per frame from its first frame on). The label is filled
// once: a language change reloads the scenes, and so the labels.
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
};
