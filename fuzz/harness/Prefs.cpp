// The preferences file: read, every entry looked up, one change written, read again.
#include <nlohmann/json.hpp>

#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "fuzz/Harnesses.h"
#include "fuzz/harness/Support.h"

namespace fuzz {

int prefs(const uint8_t* data, size_t size) {
    quiet();
    const std::string folder = scratch() + "/prefs";
    // Inputs run by one process share this folder, so a file left by an earlier one is cleared
    // first.
    eng::files::remove(folder + "/prefs.json.damaged");
    writeScratch("prefs/prefs.json", std::string_view(reinterpret_cast<const char*>(data), size));
    eng::Prefs::useFolder(folder);
    // Both getters run on every key, whatever type its value has; the results do not matter.
    for (const std::string& key : eng::Prefs::keys()) {
        (void)eng::Prefs::getInt(key, -1);
        (void)eng::Prefs::getString(key, "none");
    }
    // The expectation starts from what the store holds after reading, not from the raw input,
    // which need not be valid JSON.
    nlohmann::json expected = nlohmann::json::parse(eng::Prefs::toJsonText());
    eng::Prefs::setString("fuzz.changed", "yes");
    expected["fuzz.changed"] = "yes";
    eng::Prefs::reset();
    check(nlohmann::json::parse(eng::Prefs::toJsonText()) == expected, "the store reads back as it was written");
    return 0;
}

}  // namespace fuzz
