// Templates and scenes: JSON trees of scene objects.
//
//   { "name": "Panel", "tag": "Untagged", "layer": 5, "active": true,
//     "rect": { "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
//               "pos": [0, 0], "size": [100, 100], "scale": [1, 1], "rotation": 0 },
//     "components": [ { "type": "Image", "sprite": "UI/panel", "color": "#FFFFFFFF" } ],
//     "children": [ ... ] }
//
// Every key is optional. Colours are "#RRGGBB", "#RRGGBBAA" or [r, g, b, a] (0..1). Sprites are
// resource paths without extension. A reference to another object is its path inside the same tree
// ("Board/Letters", "." for the tree's root). A malformed tree is refused with a `TemplateError`
// naming the source and the field ("~PREFABS/Win.json: children[1].components[0].color: ...").
#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/SceneObject.h"

namespace eng {

struct TemplateError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Builds a detached tree (no lifecycle runs until it is attached). Throws TemplateError.
std::unique_ptr<SceneObject> buildTree(const nlohmann::json& node, const std::string& source);

enum class DumpMode {
    Template,  // references as paths inside the dumped tree, sprites by name: a file a maker can edit
    Inspect,   // references as paths from the scene root: what the automation driver shows
};
nlohmann::json dumpTree(const SceneObject& root, DumpMode mode = DumpMode::Template, bool recursive = true);
// The fields of one component as JSON (Inspect mode), with "type".
nlohmann::json dumpComponent(Component& c);

// Deep-copies a live tree (authored fields of every component, the rect, name, tag, layer, active
// flags) field by field, exactly as a copy through the tree's JSON would come out (colours to 8 bits
// a channel); references inside the copy point into the copy, references outside stay as they are.
// The copy is attached under `parent` (nullptr: a new scene root) at the end, and its lifecycle runs
// then. Returns the copy's root.
SceneObject* instantiate(const SceneObject& original, SceneObject* parent);
// The copy, detached (no lifecycle yet).
std::unique_ptr<SceneObject> cloneDetached(const SceneObject& original);

// Sprite naming hooks (installed by the resources module, which knows textures).
struct SpriteHooks {
    std::function<std::shared_ptr<Sprite>(const std::string&)> load;
    std::function<std::string(const Sprite&)> name;
};
void setSpriteHooks(SpriteHooks hooks);

// Colour text helpers shared by templates and the driver.
std::string colorToHex(const Color& c);
bool parseColor(const nlohmann::json& j, Color& out);

}  // namespace eng
