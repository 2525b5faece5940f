// Templates and scenes: the JSON trees of objects and components, built as the game builds them
// (every registered component reads its fields), instanced (the deep copy) and dumped (what the
// automation driver shows). No lifecycle runs: the readers are what is fuzzed, not the game.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "fuzz/Harnesses.h"
#include "fuzz/harness/Support.h"

namespace fuzz {
namespace {

// An assets folder of its own, so that what a tree names (sprites, sounds) is looked up and missed.
void useScratchAssets() {
    static const bool once = [] {
        writeScratch("assets/Resources/sprites.json", "{}");
        eng::resources::setAssetsDir(scratch() + "/assets");
        eng::resources::install();
        return true;
    }();
    (void)once;
    eng::resources::clearCache();
    eng::clearClipCache();
}

void instanceAndDump(const eng::SceneObject& tree) {
    auto copy = eng::cloneDetached(tree);
    (void)eng::dumpTree(*copy, eng::DumpMode::Inspect).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

int templates(const uint8_t* data, size_t size) {
    quiet();
    useScratchAssets();
    writeScratch("assets/Resources/~PREFABS/Fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size));
    std::string error;
    if (auto tree = eng::resources::loadTree("~PREFABS/Fuzz", &error)) instanceAndDump(*tree);
    return 0;
}

int scenes(const uint8_t* data, size_t size) {
    quiet();
    useScratchAssets();
    auto objects = eng::resources::readScene(std::string(reinterpret_cast<const char*>(data), size), "scene0.json");
    if (!objects) return 0;
    for (const auto& o : *objects) instanceAndDump(*o);
    return 0;
}

}  // namespace fuzz
