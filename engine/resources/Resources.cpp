#include "engine/resources/Resources.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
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
// Pictures by resource path. The cache holds them while within kPictureBudgetBytes, least recently
// asked for going first; one it let go of that is still in use somewhere (a sprite on screen) is
// found again through the weak handles, so a picture is never decoded into a second copy.
struct Picture {
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Sprite> sprite;
    std::weak_ptr<Texture> seenTexture;
    std::weak_ptr<Sprite> seenSprite;
    uint64_t lastUse = 0;
};
std::map<std::string, Picture, std::less<>> gPictures;
size_t gPictureBytes = 0;  // of the pictures held
uint64_t gUses = 0;
uint64_t gDecoded = 0;

void hold(Picture& p, std::shared_ptr<Texture> t) {
    if (!p.texture && t && t->byteSize() >= kSmallPictureBytes) gPictureBytes += t->byteSize();
    p.texture = std::move(t);
}

// Lets go of the least recently asked for pictures (never `keep`, never small ones) until within
// budget.
void trimPictures(const Picture* keep) {
    while (gPictureBytes > kPictureBudgetBytes) {
        Picture* oldest = nullptr;
        for (auto& [path, p] : gPictures)
            if (p.texture && &p != keep && p.texture->byteSize() >= kSmallPictureBytes &&
                (!oldest || p.lastUse < oldest->lastUse))
                oldest = &p;
        if (!oldest) break;
        gPictureBytes -= oldest->texture->byteSize();
        oldest->texture.reset();
        oldest->sprite.reset();
    }
    // Entries nobody holds any more are forgotten.
    std::erase_if(gPictures, [](const auto& e) { return !e.second.texture && e.second.seenTexture.expired(); });
}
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

namespace {
void keepDecoded(std::string_view path, const std::shared_ptr<Texture>& tex) {
    Picture& p = gPictures[std::string(path)];
    p = Picture{};
    hold(p, tex);
    p.seenTexture = tex;
    p.lastUse = ++gUses;
    trimPictures(&p);
}

// The string values among the components of a scene or template: every sprite it names is one.
void collectNames(const nlohmann::json& node, std::vector<std::string>& out) {
    if (!node.is_object()) return;
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array())
        for (const auto& c : *comps) {
            if (!c.is_object()) continue;
            for (auto it = c.begin(); it != c.end(); ++it) {
                if (it.key() == "type") continue;
                if (it->is_string()) out.push_back(it->get<std::string>());
                else if (it->is_array())
                    for (const auto& e : *it)
                        if (e.is_string()) out.push_back(e.get<std::string>());
            }
        }
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
        for (const auto& k : *kids) collectNames(k, out);
}
}  // namespace

std::shared_ptr<Texture> texture(std::string_view path) {
    auto it = gPictures.find(path);
    if (it != gPictures.end()) {
        Picture& p = it->second;
        p.lastUse = ++gUses;
        if (p.texture) return p.texture;
        if (auto alive = p.seenTexture.lock()) {
            hold(p, alive);
            trimPictures(&p);
            return alive;
        }
    }
    std::shared_ptr<Texture> tex;
    if (auto f = findFile(path, {".png"})) {
        std::string err;
        tex = loadPngFile(*f, &err);
        if (!tex) log::error(*f + ": " + err);
        else tex->setName(std::string(path));
        if (tex) ++gDecoded;
    } else if (gMissingLogged.insert(std::string(path)).second) {
        log::warning("No picture at resource path \"" + std::string(path) + "\"");
    }
    if (!tex) return tex;
    keepDecoded(path, tex);
    return tex;
}

void prefetchPictures(const std::vector<std::string>& paths) {
    // Only what is not cached, each once, within half the budget (more would push out what it adds).
    std::vector<std::string> wanted;
    std::set<std::string, std::less<>> seen;
    for (const std::string& p : paths) {
        if (!seen.insert(p).second || !isSafeResourcePath(p)) continue;
        if (auto it = gPictures.find(p); it != gPictures.end() && (it->second.texture || !it->second.seenTexture.expired()))
            continue;
        wanted.push_back(p);
    }
    if (wanted.empty()) return;
    std::vector<std::shared_ptr<Texture>> decoded(wanted.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < wanted.size();)
            if (auto file = findFile(wanted[i], {".png"})) decoded[i] = loadPngFile(*file);
    };
    const size_t threads = std::min<size_t>({wanted.size(), static_cast<unsigned>(Platform::processorCount()), 8});
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    size_t added = 0;
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (!decoded[i] || added > kPictureBudgetBytes / 2) continue;
        decoded[i]->setName(wanted[i]);
        if (decoded[i]->byteSize() >= kSmallPictureBytes) added += decoded[i]->byteSize();
        ++gDecoded;
        keepDecoded(wanted[i], decoded[i]);
    }
}

std::shared_ptr<Sprite> sprite(std::string_view path) {
    auto tex = texture(path);
    if (!tex) return nullptr;
    Picture& p = gPictures.find(path)->second;
    if (!p.sprite) p.sprite = p.seenSprite.lock();
    if (!p.sprite || p.sprite->texture() != tex) {
        p.sprite = Sprite::create(tex, Rect{0, 0, float(tex->width()), float(tex->height())}, {0.5f, 0.5f},
                                  borderFor(path), std::string(path));
        p.seenSprite = p.sprite;
    }
    return p.sprite;
}

size_t pictureBytes() { return gPictureBytes; }
uint64_t picturesDecoded() { return gDecoded; }

std::optional<std::vector<std::unique_ptr<SceneObject>>> readScene(const std::string& text, const std::string& file,
                                                                    ScenePictures pictures) {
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
    // Building looks each picture up as it meets it, one after another; decoded here first, side by
    // side, it finds them all in the cache.
    if (pictures == ScenePictures::Prefetch) {
        std::vector<std::string> names;
        for (const auto& o : *objects) collectNames(o, names);
        prefetchPictures(names);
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
    // Read whole before anything is attached, so a malformed scene leaves the world untouched.
    auto built = readScene(*t, file, ScenePictures::Prefetch);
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
    gPictures.clear();
    gPictureBytes = 0;
    gMissingLogged.clear();
}

}  // namespace eng::resources
