#include "engine/resources/Resources.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "engine/render/Png.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Template.h"

namespace fs = std::filesystem;

namespace eng::resources {
namespace {
std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> gJson;
std::map<std::string, std::shared_ptr<Texture>, std::less<>> gTextures;
std::map<std::string, std::shared_ptr<Sprite>, std::less<>> gSprites;
std::set<std::string, std::less<>> gMissingLogged;

// Regular files only (files::readText): a FIFO in an assets folder would block the start-up.
std::optional<std::string> readWhole(const std::string& file) { return files::readText(file); }

// Templates, scenes and settings are walked (built, copied, compared, dumped into messages) by
// recursive code; a document nested deeper than this is refused before any of it runs, so a
// damaged or hostile file cannot exhaust the stack. Real files nest a handful of levels.
constexpr size_t kMaxNesting = 128;

// How deeply `root` nests (a scalar is 1), walked without recursion and stopping past `limit`.
size_t nesting(const nlohmann::json& root, size_t limit) {
    size_t deepest = 0;
    std::vector<std::pair<const nlohmann::json*, size_t>> todo{{&root, 1}};
    while (!todo.empty()) {
        auto [j, depth] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, depth);
        if (deepest > limit) break;
        if (j->is_structured())
            for (const auto& child : *j) todo.emplace_back(&child, depth + 1);
    }
    return deepest;
}

// Parses a packed file's text; nothing (and `error` says why) when it is not valid JSON or nests
// deeper than kMaxNesting.
std::optional<nlohmann::json> parseBounded(const std::string& text, std::string& error) {
    try {
        nlohmann::json j = parseJson(text);
        if (nesting(j, kMaxNesting) > kMaxNesting) {
            error = "nested deeper than " + std::to_string(kMaxNesting) + " levels";
            return std::nullopt;
        }
        return j;
    } catch (const JsonError& e) {
        error = e.what();
        return std::nullopt;
    }
}

SpriteBorder borderFor(std::string_view path) {
    auto slash = path.rfind('/');
    std::string dir = slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
    std::string leaf(slash == std::string_view::npos ? path : path.substr(slash + 1));
    auto meta = json(dir.empty() ? "sprites" : dir + "/sprites");
    if (!meta || !meta->is_object()) return {};
    auto it = meta->find(leaf);
    if (it == meta->end()) it = meta->find(std::string(path));
    if (it == meta->end() || !it->is_object()) return {};
    auto b = it->find("border");
    if (b == it->end() || !b->is_array() || b->size() != 4) return {};
    for (auto& v : *b)
        if (!v.is_number()) return {};
    return {(*b)[0].get<float>(), (*b)[1].get<float>(), (*b)[2].get<float>(), (*b)[3].get<float>()};
}
}  // namespace

void setAssetsDir(std::string dir) {
    files::setAssetsPath(std::move(dir));
    clearCache();
}
std::string assetsDir() { return files::assetsPath(); }
std::string resourcesDir() { return files::resourcesRoot(); }
std::string streamingAssetsDir() { return files::streamingAssetsRoot(); }
std::string scenesDir() { return files::join(files::assetsPath(), "Scenes"); }

bool isSafeResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        std::string_view seg = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> findFile(std::string_view path, std::initializer_list<const char*> extensions) {
    if (!isSafeResourcePath(path)) return std::nullopt;
    for (const char* ext : extensions) {
        std::string f = resourcesDir() + "/" + std::string(path) + ext;
        std::error_code ec;
        if (fs::is_regular_file(f, ec)) return f;
    }
    return std::nullopt;
}

std::optional<std::string> text(std::string_view path, const char* extension) {
    auto f = findFile(path, {extension});
    if (!f) return std::nullopt;
    return readWhole(*f);
}

std::shared_ptr<const nlohmann::json> json(std::string_view path) {
    if (auto it = gJson.find(path); it != gJson.end()) return it->second;
    std::shared_ptr<const nlohmann::json> parsed;
    if (auto t = text(path)) {
        std::string error;
        if (auto j = parseBounded(*t, error))
            parsed = std::make_shared<const nlohmann::json>(std::move(*j));
        else
            log::error(std::string(path) + ".json: " + error);
    }
    gJson.emplace(std::string(path), parsed);
    return parsed;
}

std::unique_ptr<SceneObject> loadTree(std::string_view path, std::string* error) {
    auto j = json(path);
    if (!j) {
        if (error) error->clear();
        if (auto t = text(path); t && error) {
            std::string why;
            parseBounded(*t, why);
            *error = std::string(path) + ".json: " + why;
        }
        return nullptr;
    }
    try {
        return buildTree(*j, std::string(path) + ".json");
    } catch (const TemplateError& e) {
        log::error(e.what());
        if (error) *error = e.what();
        return nullptr;
    }
}

std::shared_ptr<Texture> texture(std::string_view path) {
    if (auto it = gTextures.find(path); it != gTextures.end()) return it->second;
    std::shared_ptr<Texture> tex;
    if (auto f = findFile(path, {".png"})) {
        std::string err;
        tex = loadPngFile(*f, &err);
        if (!tex) log::error(*f + ": " + err);
        else tex->setName(std::string(path));
    } else if (gMissingLogged.insert(std::string(path)).second) {
        log::warning("No picture at resource path \"" + std::string(path) + "\"");
    }
    if (tex) gTextures.emplace(std::string(path), tex);
    return tex;
}

std::shared_ptr<Sprite> sprite(std::string_view path) {
    if (auto it = gSprites.find(path); it != gSprites.end()) return it->second;
    auto tex = texture(path);
    if (!tex) return nullptr;
    auto sp = Sprite::create(tex, Rect{0, 0, float(tex->width()), float(tex->height())}, {0.5f, 0.5f}, borderFor(path),
                             std::string(path));
    gSprites.emplace(std::string(path), sp);
    return sp;
}

std::optional<std::vector<std::unique_ptr<SceneObject>>> readScene(const std::string& text, const std::string& file) {
    std::string error;
    std::optional<nlohmann::json> parsed = parseBounded(text, error);
    if (!parsed) {
        log::error(file + ": " + error);
        return std::nullopt;
    }
    const nlohmann::json& j = *parsed;
    auto objects = j.is_object() ? j.find("objects") : j.end();
    if (objects == j.end() || !objects->is_array()) {
        log::error(file + ": expected {\"objects\": [...]}");
        return std::nullopt;
    }
    std::vector<std::unique_ptr<SceneObject>> built;
    try {
        for (size_t i = 0; i < objects->size(); ++i)
            built.push_back(buildTree((*objects)[i], file + ": objects[" + std::to_string(i) + "]"));
    } catch (const TemplateError& e) {
        log::error(e.what());
        return std::nullopt;
    }
    return built;
}

bool buildScene(int index) {
    std::string file = scenesDir() + "/scene" + std::to_string(index) + ".json";
    auto t = readWhole(file);
    if (!t) {
        log::error("Scene file missing: " + file);
        return false;
    }
    // Everything is built first so a malformed scene leaves the world untouched; then attached in order.
    auto built = readScene(*t, file);
    if (!built) return false;
    for (auto& o : *built) World::get().root().adopt(std::move(o));
    return true;
}

void install() {
    scenes::setBuilder(buildScene);
    setSpriteHooks({[](const std::string& name) { return sprite(name); },
                    [](const Sprite& s) { return s.name(); }});
}

void clearCache() {
    gJson.clear();
    gTextures.clear();
    gSprites.clear();
    gMissingLogged.clear();
}

}  // namespace eng::resources
