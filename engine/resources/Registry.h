// The component registry: type name → factory. Templates and scenes create components by name;
// the automation driver and instancing read fields through the same registration (Fields.h).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace eng::registry {

using Factory = std::unique_ptr<Component> (*)();
// Returns true so it can initialise a static. A name registered twice is refused (engine/core/Check.h):
// the first registration stays and this returns false.
bool add(const char* typeName, Factory factory);
std::unique_ptr<Component> create(std::string_view typeName);
bool has(std::string_view typeName);
std::vector<std::string> names();

}  // namespace eng::registry

#define ENG_REGISTER_COMPONENT(T)                                                     \
    [[maybe_unused]] static const bool T##_registered_ = ::eng::registry::add(        \
        T::kTypeName, []() -> std::unique_ptr<::eng::Component> { return std::make_unique<T>(); })
