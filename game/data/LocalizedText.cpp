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

void LocalizedText::start() { startTask(Initialize(eng::Ref<LocalizedText>(this)), "LocalizedText"); }

eng::Task LocalizedText::Initialize(eng::Ref<LocalizedText> self) {
    eng::Ref<eng::Text> label(self ? self->getComponent<eng::Text>() : nullptr);
    co_await eng::WaitUntil([] { return GameData::Instance && GameData::Instance->isDataReady(); });
    if (!self || !label) co_return;
    std::string value = GameData::Instance->GetLocalizedValue(self->key);
    label->text = self->isToUpperNeeded ? eng::unicode::toUpper(value) : value;
}
