// The packed resources, addressed by path without extension ("~PREFABS/WinPopup", "UI/button",
// "Sounds/blup"), below the assets folder's Resources/. Scenes are files in the assets folder's
// Scenes/ ("scene0.json"). The assets folder defaults to the bundled one and can be switched
// (`--assets DIR`) to try another game's content.
//
// Everything is loaded on the main thread and cached until `clearCache`, pictures within a budget:
// the cache holds at most kPictureBudgetBytes of decoded content pictures, letting go of the least
// recently asked for first; asked for again, a picture still in use elsewhere is that same texture,
// one nobody holds is decoded again from its file. Small pictures (under kSmallPictureBytes
// decoded: UI sprites, icons) are kept and decoded once. Building a scene decodes the pictures it
// names on worker threads first.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/SceneObject.h"

namespace eng {
class Texture;
class Sprite;
}

namespace eng::resources {

// The assets folder (kept by engine/io/Files.h); switching it clears the caches.
void setAssetsDir(std::string dir);
std::string assetsDir();
std::string resourcesDir();        // <assets>/Resources
std::string streamingAssetsDir();  // <assets>/StreamingAssets
std::string scenesDir();           // <assets>/Scenes

// The file for a resource path with one of the given extensions, or nothing. Paths with "..",
// absolute paths and empty segments are refused (nothing outside the resources folder is read).
std::optional<std::string> findFile(std::string_view path, std::initializer_list<const char*> extensions);
bool isSafeResourcePath(std::string_view path);

// Text of "<path>.json" (or another extension), cached.
std::optional<std::string> text(std::string_view path, const char* extension = ".json");
// Parsed JSON of "<path>.json". A malformed file logs an error naming it and gives nothing.
std::shared_ptr<const nlohmann::json> json(std::string_view path);

// A template as a detached tree ready to instance or edit. Missing: nullptr and no error text.
// Malformed: nullptr and `error` names the file and the field (also logged).
std::unique_ptr<SceneObject> loadTree(std::string_view path, std::string* error = nullptr);

// Pictures: "<path>.png". Missing or undecodable: nullptr (logged once per path).
std::shared_ptr<Texture> texture(std::string_view path);
inline constexpr size_t kPictureBudgetBytes = size_t{6} << 20;
inline constexpr size_t kSmallPictureBytes = size_t{256} << 10;
// Decodes the pictures of `paths` that are not cached yet, side by side on worker threads, into the
// cache (names that are no picture are passed over).
void prefetchPictures(const std::vector<std::string>& paths);
// Bytes of the decoded pictures the cache holds now, and pictures decoded since start, for tests
// and benchmarks.
size_t pictureBytes();
uint64_t picturesDecoded();
// A sprite over the whole texture, named by its resource path; its nine-slice border comes from
// the "sprites.json" beside it ({"button": {"border": [left, bottom, right, top]}}).
std::shared_ptr<Sprite> sprite(std::string_view path);

// Whether reading a scene first decodes the pictures it names, side by side (prefetchPictures).
enum class ScenePictures { AsBuilt, Prefetch };
// The objects of a scene file's text ({"objects": [tree, ...]}), built detached, without any
// lifecycle; nothing (the error logged, naming `file`) when the text is malformed.
std::optional<std::vector<std::unique_ptr<SceneObject>>> readScene(const std::string& text, const std::string& file,
                                                                    ScenePictures pictures = ScenePictures::AsBuilt);
// Builds scene `index` from Scenes/scene<index>.json into the world; a malformed scene leaves the
// world untouched.
bool buildScene(int index);
// Installs buildScene as the world's scene builder and the sprite hooks for templates.
void install();
void clearCache();

}  // namespace eng::resources
