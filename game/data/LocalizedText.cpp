#include "game/data/LocalizedText.h"

#include "engine/core/Unicode.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Text.h"
#include "game/data/GameData.h"

ENG_REGISTER_COMPONENT(LocalizedText);

void LocalizedText::reflect(eng::FieldVisitor& f) {
    eng::Component::reflect(f);
    f.field("key", key);
    f.field("isToUpperNeeded", isToUpperNeeded);
}

namespace {
bool dataReady() { return GameData::Instance && GameData::Instance->isDataReady(); }

void write(LocalizedText& self, eng::Text& label) {
    std::string value = GameData::Instance->GetLocalizedValue(self.key);
    label.text = self.isToUpperNeeded ? eng::unicode::toUpper(value) : value;
}
}  // namespace

void LocalizedText::start() {
    started_ = true;
    fill();
}

// Deactivating an object stops its tasks: a screen hidden in the frame it was built (the start
// menu behind the category list) would otherwise keep its authored texts.
void LocalizedText::onEnable() {
    if (started_ && !filled_) fill();
}

void LocalizedText::fill() {
    if (!dataReady()) {
        startTask(Initialize(eng::Ref<LocalizedText>(this)), "LocalizedText");
        return;
    }
    if (auto* label = getComponent<eng::Text>()) write(*this, *label);
    filled_ = true;
}

eng::Task LocalizedText::Initialize(eng::Ref<LocalizedText> self) {
    eng::Ref<eng::Text> label(self ? self->getComponent<eng::Text>() : nullptr);
    co_await eng::WaitUntil(dataReady);
    if (!self || !label) co_return;
    write(*self, *label);
    self->filled_ = true;
}
