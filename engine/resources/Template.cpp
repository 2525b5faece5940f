/*
 * Turns JSON scene-object trees into live objects, dumps live trees back to JSON, and copies trees
 * in memory. All three rest on a component's own `reflect`, which hands its fields one by one to a
 * FieldVisitor: one visitor fills them from JSON, one writes them out, and a pair carries them
 * from an original to its copy. References between objects are only noted while a tree is being
 * built, and are filled in once the whole tree exists. Copying tries the direct field-by-field way
 * first and falls back to a round trip through JSON. The sprite hooks are shared state, used
 * wherever a sprite has to be turned into a name or back.
 */
#include "engine/resources/Template.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"

namespace eng {
using nlohmann::json;

namespace {
// Both hooks may be empty. Without `load` a sprite name read from JSON gives an empty sprite, and
// without `name` a sprite is written as null.
SpriteHooks gSprites;

// Fields that point outside the serialised tree travel through side tables while cloning.
struct CloneTables {
    // Entries are addressed by position: the Writer appends and puts the index into the JSON, as
    // "@ext:0" or "@sprite:0", and the Reader looks it up again. So the same tables must serve
    // both halves of one clone, and nothing may be removed or reordered in between. A sprite used
    // by two fields simply takes two entries.
    std::vector<Ref<SceneObject>> objects;
    std::vector<std::shared_ptr<Sprite>> sprites;
};

// A reference read from JSON but not yet looked up. It has to wait because its target may be a
// node that is built later, such as a sibling further down the list.
struct PendingRef {
    Ref<SceneObject>* slot;
    std::string path;
    // The place of the field in the JSON, kept only for the warning when the path leads nowhere.
    std::string where;
    Ref<Component> holder;  // keeps the slot valid: it lives inside this component
};

[[noreturn]] void failAt(const std::string& where, const std::string& what) { throw TemplateError(where + ": " + what); }

// A number as a float field: false for a value no float can hold (it would turn into infinity and
// then into nonsense wherever it meets integer pixels).
bool readFloat(const json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    // Written as a negated "fits" so that NaN is refused too: any comparison with NaN is false,
    // and a plain "greater than max" test would let it through.
    if (!(std::abs(d) <= std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

// A number as an int field (a fraction is dropped); false for a value no int can hold.
bool readInt(const json& j, int& out) {
    // The unsigned case comes first because the JSON parser stores non-negative integers as
    // unsigned, and is_number_integer is true for those as well. Reading a huge one as int64 could
    // turn it negative. Here 2147483647 passes and 2147483648 is refused.
    if (j.is_number_unsigned()) {
        if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(j.get<std::uint64_t>());
        return true;
    }
    if (j.is_number_integer()) {
        if (!std::in_range<int>(j.get<std::int64_t>())) return false;
        out = static_cast<int>(j.get<std::int64_t>());
        return true;
    }
    if (!j.is_number_float()) return false;
    // The fraction goes before the range check, so 2147483647.9 becomes 2147483647 and is
    // accepted, and -3.9 becomes -3. The negated test below refuses NaN, whose cast to int would
    // be undefined.
    const double d = std::trunc(j.get<double>());
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(d);
    return true;
}

// Reads into a local first, so `out` keeps its old value when either number is bad.
bool readVec2(const json& j, Vec2& out) {
    Vec2 v;
    if (!j.is_array() || j.size() != 2 || !readFloat(j[0], v.x) || !readFloat(j[1], v.y)) return false;
    out = v;
    return true;
}

// The value of one hex digit in either case, or -1 for any other character, which the caller must
// check before combining digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Accepts "#RRGGBB", "#RRGGBBAA" or a list of three or four numbers; alpha is opaque when left
// out. `out` is written only on success. List values have to fit a float but are not held to the 0
// to 1 range here.
bool parseColor(const json& j, Color& out) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
        uint8_t b[4] = {0, 0, 0, 255};
        // Two digits per channel: 7 characters give three rounds and 9 give four. "#FF8000" fills
        // b with 255, 8 * 16 + 0 = 128, and 0, while b[3] keeps its starting 255.
        for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
            int hi = hexDigit(s[1 + i * 2]), lo = hexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return false;
            b[i] = static_cast<uint8_t>(hi * 16 + lo);
        }
        out = Color::bytes(b[0], b[1], b[2], b[3]);
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float v[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i)
            if (!readFloat(j[i], v[i])) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    return false;
}

// Alpha is written even when opaque, so the text is nine characters long and parseColor reads it
// back as the same four bytes.
std::string colorToHex(const Color& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b),
                  Color::toByte(c.a));
    return buf;
}

// Replaces both hooks together; one left empty in the argument is cleared, not kept.
void setSpriteHooks(SpriteHooks hooks) { gSprites = std::move(hooks); }

namespace {

// Fills one component from its JSON object. A key that is absent leaves the field as the
// component's constructor set it, while a value of the wrong kind throws a TemplateError naming
// the field. Null counts as a value: it empties a sprite or an object reference but is an error
// for a number, a string or a list. Keys that the component does not list are ignored.
class Reader final : public FieldVisitor {
public:
    Reader(const json& node, std::string where, std::vector<PendingRef>& refs, const CloneTables* tables,
           Component* holder)
        : node_(node), where_(std::move(where)), refs_(refs), tables_(tables), holder_(holder) {}

    void field(const char* n, bool& v) override {
        if (auto* j = get(n)) {
            if (!j->is_boolean()) bad(n, "true or false", *j);
            v = j->get<bool>();
        }
    }
    void field(const char* n, int& v) override {
        if (auto* j = get(n))
            if (!readInt(*j, v)) bad(n, j->is_number() ? "a whole number that fits an int" : "a number", *j);
    }
    void field(const char* n, float& v) override {
        if (auto* j = get(n))
            if (!readFloat(*j, v)) bad(n, j->is_number() ? "a number that fits a float" : "a number", *j);
    }
    void field(const char* n, std::string& v) override {
        if (auto* j = get(n)) {
            if (!j->is_string()) bad(n, "a string", *j);
            v = j->get<std::string>();
        }
    }
    void field(const char* n, Vec2& v) override {
        if (auto* j = get(n))
            if (!readVec2(*j, v)) bad(n, "[x, y]", *j);
    }
    void field(const char* n, Color& v) override {
        if (auto* j = get(n))
            if (!parseColor(*j, v)) bad(n, "a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a])", *j);
    }
    void field(const char* n, std::shared_ptr<Sprite>& v) override {
        if (auto* j = get(n)) v = sprite(*j, at(n));
    }
    void field(const char* n, Ref<SceneObject>& v) override {
        if (auto* j = get(n)) ref(*j, v, at(n));
    }
    void field(const char* n, std::vector<int>& v) override { list(n, v, [&](const json& j, int& out, const std::string& w) {
        if (!readInt(j, out)) failAt(w, j.is_number() ? "expected a whole number that fits an int" : "expected a number");
    }); }
    void field(const char* n, std::vector<float>& v) override { list(n, v, [&](const json& j, float& out, const std::string& w) {
        if (!readFloat(j, out)) failAt(w, j.is_number() ? "expected a number that fits a float" : "expected a number");
    }); }
    void field(const char* n, std::vector<std::string>& v) override { list(n, v, [&](const json& j, std::string& out, const std::string& w) {
        if (!j.is_string()) failAt(w, "expected a string");
        out = j.get<std::string>();
    }); }
    void field(const char* n, std::vector<Color>& v) override { list(n, v, [&](const json& j, Color& out, const std::string& w) {
        if (!parseColor(j, out)) failAt(w, "expected a colour");
    }); }
    void field(const char* n, std::vector<std::shared_ptr<Sprite>>& v) override {
        list(n, v, [&](const json& j, std::shared_ptr<Sprite>& out, const std::string& w) { out = sprite(j, w); });
    }
    void field(const char* n, RefSlots& v) override {
        auto* j = get(n);
        if (!j) return;
        if (!j->is_array()) bad(n, "a list", *j);
        // Shrinking to nothing first drops the old slots with their targets. The final size must
        // be set before the loop, because `ref` stores the address of each slot and a later resize
        // could move them.
        v.resize(0);
        v.resize(j->size());
        for (size_t i = 0; i < j->size(); ++i) ref((*j)[i], v.at(i), at(n) + "[" + std::to_string(i) + "]");
    }
    void field(const char* n, json& v) override {
        if (auto* j = get(n)) v = *j;
    }

private:
    const json* get(const char* n) const {
        auto it = node_.find(n);
        if (it == node_.end()) return nullptr;
        return &*it;
    }
    // Builds the trail used in messages, for example ".children[1].components[0]" plus "." plus
    // the field name.
    std::string at(const char* n) const { return where_ + "." + n; }
    [[noreturn]] void bad(const char* n, const char* expected, const json& j) const {
        failAt(at(n), std::string("expected ") + expected + ", got " + j.dump());
    }
    template <class T, class F>
    void list(const char* n, std::vector<T>& v, F each) {
        auto* j = get(n);
        if (!j) return;
        if (!j->is_array()) bad(n, "a list", *j);
        // Clearing before the resize makes each element start from its default value instead of
        // keeping one from the previous list.
        v.clear();
        v.resize(j->size());
        for (size_t i = 0; i < j->size(); ++i) each((*j)[i], v[i], at(n) + "[" + std::to_string(i) + "]");
    }
    // Null and the empty string both mean no sprite. A name that the hook cannot load only logs a
    // warning and leaves the field empty, so a missing picture does not stop the rest of the tree
    // from building.
    std::shared_ptr<Sprite> sprite(const json& j, const std::string& w) {
        if (j.is_null()) return nullptr;
        if (!j.is_string()) failAt(w, "expected a sprite name, got " + j.dump());
        std::string s = j.get<std::string>();
        if (s.empty()) return nullptr;
        // The marker has meaning only while cloning. In a template file there are no tables, and
        // the same text is treated as an ordinary sprite name. "@sprite:12" has an 8-character
        // prefix, so substr(8) gives "12" and the twelfth index is looked up.
        if (tables_ && s.rfind("@sprite:", 0) == 0) {
            size_t i = std::stoul(s.substr(8));
            return i < tables_->sprites.size() ? tables_->sprites[i] : nullptr;
        }
        if (!gSprites.load) return nullptr;
        auto sp = gSprites.load(s);
        if (!sp) log::warning(w + ": no sprite named \"" + s + "\"");
        return sp;
    }
    void ref(const json& j, Ref<SceneObject>& slot, const std::string& w) {
        // Emptied at once, so a null, or a path that later finds nothing, leaves no old target
        // behind.
        slot.reset();
        if (j.is_null()) return;
        if (!j.is_string()) failAt(w, "expected an object path, got " + j.dump());
        std::string s = j.get<std::string>();
        if (tables_ && s.rfind("@ext:", 0) == 0) {
            size_t i = std::stoul(s.substr(5));
            // An object outside the copied tree already exists, so this slot can be filled now
            // instead of waiting for resolveRefs.
            if (i < tables_->objects.size()) slot = tables_->objects[i];
            return;
        }
        // The slot's address is kept until the whole tree is built, so the component must not move
        // or resize that field after its `reflect` returns.
        refs_.push_back({&slot, s, w, Ref<Component>(holder_)});
    }

    const json& node_;
    std::string where_;
    std::vector<PendingRef>& refs_;
    const CloneTables* tables_;
    Component* holder_;
};

// Writes one component's fields into a JSON object in the forms Reader accepts. `root` is the base
// for relative references, and `tables` is set only while cloning. The fields arrive as non-const
// references because the visitor interface is shared with reading; they are not changed here.
class Writer final : public FieldVisitor {
public:
    Writer(json& out, const SceneObject* root, DumpMode mode, CloneTables* tables)
        : out_(out), root_(root), mode_(mode), tables_(tables) {}

    void field(const char* n, bool& v) override { out_[n] = v; }
    void field(const char* n, int& v) override { out_[n] = v; }
    void field(const char* n, float& v) override { out_[n] = v; }
    void field(const char* n, std::string& v) override { out_[n] = v; }
    void field(const char* n, Vec2& v) override { out_[n] = json::array({v.x, v.y}); }
    void field(const char* n, Color& v) override { out_[n] = colorToHex(v); }
    void field(const char* n, std::shared_ptr<Sprite>& v) override { out_[n] = sprite(v); }
    void field(const char* n, Ref<SceneObject>& v) override { out_[n] = ref(v); }
    void field(const char* n, std::vector<int>& v) override { out_[n] = v; }
    void field(const char* n, std::vector<float>& v) override { out_[n] = v; }
    void field(const char* n, std::vector<std::string>& v) override { out_[n] = v; }
    void field(const char* n, std::vector<Color>& v) override {
        json a = json::array();
        for (auto& c : v) a.push_back(colorToHex(c));
        out_[n] = a;
    }
    void field(const char* n, std::vector<std::shared_ptr<Sprite>>& v) override {
        json a = json::array();
        for (auto& s : v) a.push_back(sprite(s));
        out_[n] = a;
    }
    void field(const char* n, RefSlots& v) override {
        json a = json::array();
        for (size_t i = 0; i < v.size(); ++i) a.push_back(ref(v.at(i)));
        out_[n] = a;
    }
    void field(const char* n, json& v) override { out_[n] = v; }

private:
    json sprite(const std::shared_ptr<Sprite>& s) {
        if (!s) return nullptr;
        if (tables_) {
            // Sharing the pointer through the table gives the copy the very same sprite, without
            // needing a name or a load.
            tables_->sprites.push_back(s);
            return "@sprite:" + std::to_string(tables_->sprites.size() - 1);
        }
        return gSprites.name ? json(gSprites.name(*s)) : json(nullptr);
    }
    // Inspect mode gives the full path, also for targets inside the tree. Otherwise a target
    // inside is written relative to the root, which keeps the template valid wherever it is
    // placed. A target outside goes into the table while cloning, and is written by its full path
    // when there is no table.
    json ref(const Ref<SceneObject>& r) {
        SceneObject* o = r.get();
        if (!o) return nullptr;
        if (mode_ == DumpMode::Inspect) return o->path();
        std::string rel;
        // The root relative to itself has an empty path; it is written as "." and resolveRefs
        // turns that back into the root.
        if (root_ && root_->relativePath(o, rel)) return rel.empty() ? "." : rel;
        if (tables_) {
            tables_->objects.emplace_back(o);
            return "@ext:" + std::to_string(tables_->objects.size() - 1);
        }
        return o->path();
    }
    json& out_;
    const SceneObject* root_;
    DumpMode mode_;
    CloneTables* tables_;
};

// The keys are the ones readRect looks for, so "pos" stands for anchoredPosition and "size" for
// sizeDelta; rename them in both places or not at all. The shorthands "anchor" and "stretch" are
// read but not written.
json rectToJson(const RectTransform& r) {
    return json{{"anchorMin", {r.anchorMin.x, r.anchorMin.y}},
                {"anchorMax", {r.anchorMax.x, r.anchorMax.y}},
                {"pivot", {r.pivot.x, r.pivot.y}},
                {"pos", {r.anchoredPosition.x, r.anchoredPosition.y}},
                {"size", {r.sizeDelta.x, r.sizeDelta.y}},
                {"scale", {r.localScale.x, r.localScale.y}},
                {"rotation", r.rotation}};
}

// Keys that are absent leave the rect's present values. The shorthands are handled after the full
// keys and so win over them: "anchor" replaces anchorMin and anchorMax, and "stretch": true
// replaces those again.
void readRect(const json& j, RectTransform& r, const std::string& where) {
    if (!j.is_object()) failAt(where, "expected an object");
    auto vec = [&](const char* key, Vec2& out) {
        auto it = j.find(key);
        if (it != j.end() && !readVec2(*it, out)) failAt(where + "." + key, "expected [x, y], got " + it->dump());
    };
    vec("anchorMin", r.anchorMin);
    vec("anchorMax", r.anchorMax);
    vec("pivot", r.pivot);
    vec("pos", r.anchoredPosition);
    vec("size", r.sizeDelta);
    vec("scale", r.localScale);
    if (auto it = j.find("anchor"); it != j.end()) {  // shorthand: anchorMin = anchorMax
        Vec2 a;
        if (!readVec2(*it, a)) failAt(where + ".anchor", "expected [x, y]");
        r.anchorMin = r.anchorMax = a;
    }
    if (auto it = j.find("stretch"); it != j.end() && it->is_boolean() && it->get<bool>()) {
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        // With the anchors at the parent's corners, sizeDelta is what is added to the parent's
        // size, so zero fills it exactly. An authored "size" is kept: [-20, -20] leaves the rect
        // 20 smaller each way.
        if (j.find("size") == j.end()) r.sizeDelta = {0, 0};
    }
    if (auto it = j.find("rotation"); it != j.end()) {
        if (!readFloat(*it, r.rotation)) failAt(where + ".rotation", "expected a number that fits a float");
    }
}

// Builds one node and, by recursion, its children. `where` grows with the depth so that an error
// names the exact field, and `refs` is shared by the whole tree. When something throws, the
// unique_ptrs free what was built so far, and the entries in `refs` must then not be used.
std::unique_ptr<SceneObject> buildNode(const json& node, const std::string& where, std::vector<PendingRef>& refs,
                                       const CloneTables* tables) {
    if (!node.is_object()) failAt(where, "expected an object, got " + node.dump());
    auto str = [&](const char* key, std::string& out) {
        auto it = node.find(key);
        if (it == node.end()) return;
        if (!it->is_string()) failAt(where + "." + key, "expected a string, got " + it->dump());
        out = it->get<std::string>();
    };
    auto obj = std::make_unique<SceneObject>("Object");
    str("name", obj->name);
    str("tag", obj->tag);
    if (auto it = node.find("layer"); it != node.end()) {
        if (!it->is_number_integer() || !readInt(*it, obj->layer)) failAt(where + ".layer", "expected a whole number that fits an int");
    }
    if (auto it = node.find("active"); it != node.end()) {
        if (!it->is_boolean()) failAt(where + ".active", "expected true or false");
        obj->setActiveSilently(it->get<bool>());
    }
    if (auto it = node.find("surviveSceneLoad"); it != node.end() && it->is_boolean())
        obj->surviveSceneLoad = it->get<bool>();
    if (auto it = node.find("rect"); it != node.end()) readRect(*it, obj->rect, where + ".rect");
    if (auto it = node.find("components"); it != node.end()) {
        if (!it->is_array()) failAt(where + ".components", "expected a list");
        for (size_t i = 0; i < it->size(); ++i) {
            const json& cj = (*it)[i];
            std::string cw = where + ".components[" + std::to_string(i) + "]";
            if (!cj.is_object()) failAt(cw, "expected an object");
            auto t = cj.find("type");
            if (t == cj.end() || !t->is_string()) failAt(cw + ".type", "missing component type");
            auto comp = registry::create(t->get<std::string>());
            if (!comp) failAt(cw + ".type", "unknown component type \"" + t->get<std::string>() + "\"");
            // Attached before its fields are read: `comp` is empty after the move, so `raw` is
            // used from here on, and the Reader needs it as the holder of any references it notes.
            Component* raw = obj->attach(std::move(comp));  // detached: no lifecycle yet
            Reader r(cj, cw, refs, tables, raw);
            raw->reflect(r);
        }
    }
    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) failAt(where + ".children", "expected a list");
        for (size_t i = 0; i < it->size(); ++i) {
            auto child = buildNode((*it)[i], where + ".children[" + std::to_string(i) + "]", refs, tables);
            // Children keep their authored active flag; adopt() on a detached parent runs no lifecycle.
            obj->adopt(std::move(child));
        }
    }
    return obj;
}

// Run once the tree is complete. Paths are looked up from the root of the tree, not from the
// object that holds the reference. A path without a target is logged and its slot stays empty.
void resolveRefs(SceneObject& root, std::vector<PendingRef>& refs, const std::string& source) {
    for (auto& p : refs) {
        // Checked before `slot` is touched, since the slot's memory goes away together with its
        // component.
        if (!p.holder) continue;
        SceneObject* target = (p.path == "." || p.path.empty()) ? &root : root.find(p.path);
        if (!target) {
            log::warning(source + ": " + p.where + ": no object at \"" + p.path + "\"");
            continue;
        }
        p.slot->reset(target);
    }
}

// Writes one node, with its children when `recursive` is set. `root` stays the same through the
// recursion, so references are relative to the top of the dump and not to the node being written.
json dumpNode(const SceneObject& o, const SceneObject& root, DumpMode mode, CloneTables* tables, bool recursive) {
    json j;
    j["name"] = o.name;
    // buildNode leaves an absent tag, layer or surviveSceneLoad at what a new SceneObject starts
    // with, so the values skipped here have to match those defaults or they would change on the
    // way back.
    if (o.tag != "Untagged" || mode == DumpMode::Inspect) j["tag"] = o.tag;
    if (o.layer != 0) j["layer"] = o.layer;
    j["active"] = o.activeSelf();
    if (o.surviveSceneLoad) j["surviveSceneLoad"] = true;
    j["rect"] = rectToJson(o.rect);
    // Made a list from the start: an object without components then gives [] and not null, which
    // buildNode would refuse.
    json comps = json::array();
    for (auto& c : o.components()) {
        json cj;
        // "type" shares the object with the component's own fields, so a field reflected under
        // that name would overwrite it.
        cj["type"] = c->typeName();
        Writer w(cj, &root, mode, tables);
        c->reflect(w);
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    if (recursive) {
        json kids = json::array();
        for (auto& c : o.children()) kids.push_back(dumpNode(*c, root, mode, tables, true));
        j["children"] = std::move(kids);
    }
    return j;
}

}  // namespace

// Throws a TemplateError for malformed input; a reference to a missing object is only a warning.
// The tree returned is detached and owned by the caller.
std::unique_ptr<SceneObject> buildTree(const json& node, const std::string& source) {
    std::vector<PendingRef> refs;
    std::unique_ptr<SceneObject> root;
    try {
        root = buildNode(node, "", refs, nullptr);
    } catch (const TemplateError& e) {
        std::string msg = e.what();
        // The trail starts empty, so an error in the root node itself begins with ": " and one in
        // a field begins with ".". Both are trimmed: ".components[0].type: missing component type"
        // becomes the source, ": ", then "components[0].type: missing component type".
        if (msg.rfind(": ", 0) == 0) msg = msg.substr(2);
        else if (!msg.empty() && msg[0] == '.') msg = msg.substr(1);
        throw TemplateError(source + ": " + (msg.empty() ? "malformed" : msg));
    }
    resolveRefs(*root, refs, source);
    return root;
}

json dumpTree(const SceneObject& root, DumpMode mode, bool recursive) {
    return dumpNode(root, root, mode, nullptr, recursive);
}

// For looking at a single component: with no root and no tables, references come out as full paths
// and sprites by name.
json dumpComponent(Component& c) {
    json cj;
    cj["type"] = c.typeName();
    Writer w(cj, nullptr, DumpMode::Inspect, nullptr);
    c.reflect(w);
    return cj;
}

namespace {

// Copying a tree field by field, without the JSON in between: each component's fields are read in
// the order its `reflect` lists them and written in the same order into a fresh component of the
// same type. What a copy through JSON would change, this changes too (colours are kept to 8 bits a
// channel, references inside the tree point into the copy).
using FieldValue =
    std::variant<bool, int, float, std::string, Vec2, Color, std::shared_ptr<Sprite>, const SceneObject*,
                 std::vector<int>, std::vector<float>, std::vector<std::string>, std::vector<Color>,
                 std::vector<std::shared_ptr<Sprite>>, std::vector<const SceneObject*>, json>;
// One field on its way from original to copy. The name is borrowed, not copied, so the text passed
// to `field` has to outlive the visit, as a string literal does. Object pointers in the value own
// nothing and are good only while the original's targets live.
struct NamedValue {
    const char* name;
    FieldValue value;
};

// The same loss as colorToHex followed by parseColor, so both ways of copying give equal colours.
Color asWritten(const Color& c) { return Color::bytes(Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b), Color::toByte(c.a)); }

// The reading half of the direct copy: appends the value of each field, in the order `reflect`
// lists them. References are flattened to plain pointers, since their slots in the copy do not
// exist yet.
class Gatherer final : public FieldVisitor {
public:
    explicit Gatherer(std::vector<NamedValue>& out) : out_(out) {}
    void field(const char* n, bool& v) override { out_.push_back({n, v}); }
    void field(const char* n, int& v) override { out_.push_back({n, v}); }
    void field(const char* n, float& v) override { out_.push_back({n, v}); }
    void field(const char* n, std::string& v) override { out_.push_back({n, v}); }
    void field(const char* n, Vec2& v) override { out_.push_back({n, v}); }
    void field(const char* n, Color& v) override { out_.push_back({n, v}); }
    void field(const char* n, std::shared_ptr<Sprite>& v) override { out_.push_back({n, v}); }
    void field(const char* n, Ref<SceneObject>& v) override { out_.push_back({n, static_cast<const SceneObject*>(v.get())}); }
    void field(const char* n, std::vector<int>& v) override { out_.push_back({n, v}); }
    void field(const char* n, std::vector<float>& v) override { out_.push_back({n, v}); }
    void field(const char* n, std::vector<std::string>& v) override { out_.push_back({n, v}); }
    void field(const char* n, std::vector<Color>& v) override { out_.push_back({n, v}); }
    void field(const char* n, std::vector<std::shared_ptr<Sprite>>& v) override { out_.push_back({n, v}); }
    void field(const char* n, RefSlots& v) override {
        std::vector<const SceneObject*> targets;
        for (size_t i = 0; i < v.size(); ++i) targets.push_back(v.at(i).get());
        out_.push_back({n, std::move(targets)});
    }
    void field(const char* n, json& v) override { out_.push_back({n, v}); }

private:
    std::vector<NamedValue>& out_;
};

// Like PendingRef, but with the target itself instead of a path, so objects that share a name
// cannot be mixed up.
struct CopiedRef {
    Ref<SceneObject>* slot;
    const SceneObject* target;
    Ref<Component> holder;  // keeps the slot valid: it lives inside this component
};

// The writing half: `reflect` on the fresh component asks for its fields, and each takes the next
// gathered value. It relies on both components listing the same names and types in the same order;
// `ok` must be checked afterwards.
class Scatterer final : public FieldVisitor {
public:
    Scatterer(const std::vector<NamedValue>& in, std::vector<CopiedRef>& refs, Component* holder)
        : in_(in), refs_(refs), holder_(holder) {}
    // False when the component listed other fields than the original did: the copy is not to be used.
    bool ok() const { return ok_ && next_ == in_.size(); }

    void field(const char* n, bool& v) override { take(n, v); }
    void field(const char* n, int& v) override { take(n, v); }
    void field(const char* n, float& v) override { take(n, v); }
    void field(const char* n, std::string& v) override { take(n, v); }
    void field(const char* n, Vec2& v) override { take(n, v); }
    void field(const char* n, Color& v) override {
        if (take(n, v)) v = asWritten(v);
    }
    void field(const char* n, std::shared_ptr<Sprite>& v) override { take(n, v); }
    void field(const char* n, Ref<SceneObject>& v) override {
        const SceneObject* target = nullptr;
        v.reset();
        if (take(n, target) && target) refs_.push_back({&v, target, Ref<Component>(holder_)});
    }
    void field(const char* n, std::vector<int>& v) override { take(n, v); }
    void field(const char* n, std::vector<float>& v) override { take(n, v); }
    void field(const char* n, std::vector<std::string>& v) override { take(n, v); }
    void field(const char* n, std::vector<Color>& v) override {
        if (take(n, v))
            for (Color& c : v) c = asWritten(c);
    }
    void field(const char* n, std::vector<std::shared_ptr<Sprite>>& v) override { take(n, v); }
    void field(const char* n, RefSlots& v) override {
        std::vector<const SceneObject*> targets;
        if (!take(n, targets)) return;
        // Sized before any address is taken, for the same reason as in Reader.
        v.resize(targets.size());
        for (size_t i = 0; i < targets.size(); ++i) {
            v.at(i).reset();
            if (targets[i]) refs_.push_back({&v.at(i), targets[i], Ref<Component>(holder_)});
        }
    }
    void field(const char* n, json& v) override { take(n, v); }

private:
    template <class T>
    bool take(const char* n, T& out) {
        // The first mismatch is final: `ok_` stays false and later fields are left alone, because
        // after a skipped entry the values would no longer line up. Names are compared as text,
        // since equal literals need not share an address.
        if (!ok_ || next_ >= in_.size() || std::strcmp(in_[next_].name, n) != 0) return ok_ = false;
        const T* v = std::get_if<T>(&in_[next_].value);
        if (!v) return ok_ = false;
        out = *v;
        ++next_;
        return true;
    }
    const std::vector<NamedValue>& in_;
    std::vector<CopiedRef>& refs_;
    Component* holder_;
    size_t next_ = 0;
    bool ok_ = true;
};

// Copies one node and its subtree. `copies` maps each original node to its copy for redirecting
// references later, and `refs` gathers those references across the whole tree. When `ok` turns
// false the result is incomplete and has to be thrown away.
std::unique_ptr<SceneObject> copyNode(const SceneObject& src, std::unordered_map<const SceneObject*, SceneObject*>& copies,
                                      std::vector<CopiedRef>& refs, bool& ok) {
    auto obj = std::make_unique<SceneObject>(src.name);
    copies[&src] = obj.get();
    obj->tag = src.tag;
    obj->layer = src.layer;
    obj->setActiveSilently(src.activeSelf());
    obj->surviveSceneLoad = src.surviveSceneLoad;
    RectTransform& r = obj->rect;
    // Takes over the same seven values that rectToJson writes; anything else in RectTransform
    // stays as a new object has it.
    r.anchorMin = src.rect.anchorMin;
    r.anchorMax = src.rect.anchorMax;
    r.pivot = src.rect.pivot;
    r.anchoredPosition = src.rect.anchoredPosition;
    r.sizeDelta = src.rect.sizeDelta;
    r.localScale = src.rect.localScale;
    r.rotation = src.rect.rotation;
    std::vector<NamedValue> values;
    for (auto& c : src.components()) {
        auto comp = registry::create(c->typeName());
        if (!comp) {
            ok = false;
            return obj;
        }
        values.clear();
        Gatherer gather(values);
        c->reflect(gather);
        Component* raw = obj->attach(std::move(comp));  // detached: no lifecycle yet
        Scatterer scatter(values, refs, raw);
        raw->reflect(scatter);
        if (!scatter.ok()) {
            ok = false;
            return obj;
        }
    }
    for (auto& child : src.children()) {
        obj->adopt(copyNode(*child, copies, refs, ok));
        // Stops at once, so the failure passes up through each level without copying further
        // siblings.
        if (!ok) return obj;
    }
    return obj;
}

// The copy the long way, through the JSON a template file would hold.
std::unique_ptr<SceneObject> cloneThroughJson(const SceneObject& original) {
    // Lives until after buildNode, which reads the sprites and outside objects back from it by
    // index.
    CloneTables tables;
    json j = dumpNode(original, original, DumpMode::Template, &tables, true);
    std::vector<PendingRef> refs;
    auto copy = buildNode(j, original.name, refs, &tables);
    resolveRefs(*copy, refs, "instance of " + original.name);
    return copy;
}

}  // namespace

// The copy has no parent and has run no lifecycle. The fallback throws a TemplateError when the
// tree cannot be rebuilt from JSON either, for example for a component type unknown to the
// registry.
std::unique_ptr<SceneObject> cloneDetached(const SceneObject& original) {
    std::unordered_map<const SceneObject*, SceneObject*> copies;
    std::vector<CopiedRef> refs;
    bool ok = true;
    auto copy = copyNode(original, copies, refs, ok);
    if (!ok) {
        // A component whose fields depend on its state, or one the registry does not know: the
        // JSON copy says what is wrong, as loading such a template would.
        copy.reset();
        // `refs` and `copies` now point into the freed attempt, so they are not used again; the
        // JSON way gathers its own.
        return cloneThroughJson(original);
    }
    for (const CopiedRef& r : refs) {
        if (!r.holder) continue;
        // A target within the copied tree is swapped for its copy, the root included; one outside
        // stays shared with the original. The const_cast only undoes the const added by Gatherer,
        // which got the pointer from a Ref to a non-const object.
        auto inside = copies.find(r.target);
        r.slot->reset(inside != copies.end() ? inside->second : const_cast<SceneObject*>(r.target));
    }
    return copy;
}

// Without a parent the copy goes under the world's root. The parent owns the new object, and the
// pointer returned is only for use. Errors from cloneDetached pass through before anything is
// added.
SceneObject* instantiate(const SceneObject& original, SceneObject* parent) {
    // Finished before adopt, so references are already in place when the object joins its parent,
    // and a parent that lies inside `original` does not end up copying the new object into itself.
    auto copy = cloneDetached(original);
    SceneObject* target = parent ? parent : &World::get().root();
    return target->adopt(std::move(copy));
}

}  // namespace eng
