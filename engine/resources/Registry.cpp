/*
 * Maps component type names to factories in one shared table, which registrations fill through add
 * and the lookups below read.
 */
#include "engine/resources/Registry.h"

#include <map>

#include "engine/core/Check.h"

namespace eng::registry {
namespace {
std::map<std::string, Factory, std::less<>>& table() {
    // Built on first call, so static initialisers in other source files can register in whatever
    // order they run.
    static std::map<std::string, Factory, std::less<>> t;
    return t;
}
}  // namespace

bool add(const char* typeName, Factory factory) {
    // The first registration stays: templates already read may have made components of it.
    return ENG_CHECK(!has(typeName), nullptr,
                     std::string("component type '") + typeName + "' registered twice; the first registration stays") &&
           table().emplace(typeName, factory).second;
}

std::unique_ptr<Component> create(std::string_view typeName) {
    auto it = table().find(typeName);
    // An unknown name gives null and logs nothing here.
    if (it == table().end()) return nullptr;
    return it->second();
}

bool has(std::string_view typeName) { return table().find(typeName) != table().end(); }

// Names come out sorted, whatever the registration order, because the map is ordered.
std::vector<std::string> names() {
    std::vector<std::string> out;
    for (auto& [k, v] : table()) out.push_back(k);
    return out;
}

}  // namespace eng::registry
