#include "engine/core/StaticState.h"

#include <utility>
#include <vector>

namespace eng::StaticState {

namespace {
struct Entry {
    std::string name;
    std::function<void()> reset;
};
// Built on first use: registrations run during static initialisation, in any order of files.
std::vector<Entry>& entries() {
    static std::vector<Entry> e;
    return e;
}
}  // namespace

bool add(std::string name, std::function<void()> reset) {
    entries().push_back({std::move(name), std::move(reset)});
    return true;
}

void resetAll() {
    for (auto& e : entries())
        if (e.reset) e.reset();
}

}  // namespace eng::StaticState
