#include "engine/ui/EventTrigger.h"

#include "engine/resources/Registry.h"

namespace eng {

ENG_REGISTER_COMPONENT(EventTrigger);

// Entries are wired by code at run time; only `enabled` is authored.
void EventTrigger::reflect(FieldVisitor& f) { Component::reflect(f); }

}  // namespace eng
