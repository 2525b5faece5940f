/*
 * Keeps a tree of named objects in which parents own their children and components, and runs
 * component callbacks as objects become active, inactive or destroyed. Adding, moving and
 * reordering are refused while a pass walks the tree, and report through shapeChanged when they go
 * ahead. An object is active in the hierarchy only if its own flag is on and its parent is active;
 * propagateActivation carries a change downwards. Callbacks may alter the tree, so the loops that
 * run them use snapshots of Refs. Paths written by path() use the same "Name#k" form that find()
 * reads.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Check.h"
#include "engine/core/Log.h"

namespace eng {

SceneObject::SceneObject(std::string n) : name(std::move(n)) {}

// Calls neither runDisable nor runDestroy itself; runDestroyTree does that earlier, while the tree
// is intact.
SceneObject::~SceneObject() {
    shapeChanged();
    // Children first, then components: Refs read empty from here on.
    children_.clear();
    // All components are marked before the first is freed, so a component's destructor finds its
    // siblings already marked.
    for (auto& c : components_) c->markDestroyed();
    components_.clear();
    markDead();
}

std::unique_ptr<SceneObject> SceneObject::makeWorldRoot() {
    auto root = std::make_unique<SceneObject>("<world>");
    root->isWorldRoot_ = true;
    root->activeInHierarchy_ = true;
    return root;
}

SceneObject* SceneObject::addChild(std::string childName) {
    return adopt(std::make_unique<SceneObject>(std::move(childName)));
}

bool SceneObject::shapeMayChange(const char* operation) const {
    return ENG_CHECK(!treeWalked(), this,
                     std::string(operation) + " while a pass walks the tree (layout, drawing); an update or a task can do it");
}

// Leaves activeInHierarchy_ as it was, so the caller must refresh activation, either directly or
// through adopt().
std::unique_ptr<SceneObject> SceneObject::takeFromParent() {
    if (!parent_ || !shapeMayChange("removing an object from its parent")) return nullptr;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
    if (!ENG_CHECK(it != siblings.end(), this, "an object is missing from its parent's children")) return nullptr;
    std::unique_ptr<SceneObject> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    shapeChanged();
    return self;
}

SceneObject* SceneObject::adopt(std::unique_ptr<SceneObject> obj, int index) {
    if (!obj) return nullptr;
    SceneObject* raw = obj.get();
    if (!ENG_CHECK(raw != this && !isDescendantOf(raw), this,
                   "an object cannot become a child of itself or of its own descendant ('" + raw->name + "')"))
        return nullptr;
    if (!shapeMayChange("adding a child")) return nullptr;
    raw->parent_ = this;
    shapeChanged();
    // A negative or too large index appends; an index equal to the child count also lands at the
    // end.
    if (index < 0 || index > static_cast<int>(children_.size())) {
        children_.push_back(std::move(obj));
    } else {
        children_.insert(children_.begin() + index, std::move(obj));
    }
    raw->refreshActivation();
    return raw;
}

void SceneObject::setParent(SceneObject* newParent, int index) {
    if (isWorldRoot_) return;
    if (!newParent) {
        // Objects outside any parent go under the world's root; a detached tree stays detached.
        SceneObject* top = this;
        while (top->parent_ && !top->parent_->isWorldRoot_) top = top->parent_;
        // For C in world/A/B/C, top stops at A, so C moves directly under the world root. In a
        // detached tree top has no parent and the check below refuses.
        newParent = top->parent_;
        if (!ENG_CHECK(newParent, this, "setParent(nullptr) on a detached object; adopt() attaches a detached tree"))
            return;
    }
    // Must come before the object is taken out: adopt() refuses the same cycle, but by then it
    // owns the object and would destroy it on return.
    if (!ENG_CHECK(newParent != this && !newParent->isDescendantOf(this), this,
                   "an object cannot move under itself or its own descendant ('" + newParent->name + "')"))
        return;
    if (parent_ == newParent) {
        setSiblingIndex(index);
        return;
    }
    // Activation is not refreshed between the two steps, so a move from one active parent to
    // another runs no disable or enable callbacks on the object.
    auto self = takeFromParent();
    if (!self) return;  // detached roots are adopted with adopt()
    newParent->adopt(std::move(self), index);
}

std::unique_ptr<SceneObject> SceneObject::detach() {
    auto self = takeFromParent();
    // With no parent left the refresh yields inactive, so an active object gets its disable
    // callbacks here.
    if (self) self->refreshActivation();
    return self;
}

int SceneObject::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this) return static_cast<int>(i);
    return 0;
}

void SceneObject::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    int cur = siblingIndex();
    int last = static_cast<int>(s.size()) - 1;
    if (index < 0 || index > last) index = last;
    if (cur == index || !shapeMayChange("reordering siblings")) return;
    shapeChanged();
    auto self = std::move(s[cur]);
    s.erase(s.begin() + cur);
    // index is the final position, counted after the removal: moving A to 2 in [A, B, C, D] leaves
    // [B, C, D], then [B, C, A, D].
    s.insert(s.begin() + index, std::move(self));
}

namespace {
// Splits "Name#k" into the name and k (0 when absent or not a number).
std::pair<std::string_view, int> splitIndexed(std::string_view part) {
    auto hash = part.rfind('#');
    if (hash == std::string_view::npos) return {part, 0};
    int k = 0;
    auto digits = part.substr(hash + 1);
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
    if (ec != std::errc() || p != digits.data() + digits.size() || digits.empty()) return {part, 0};
    return {part.substr(0, hash), k};
}
}  // namespace

SceneObject* SceneObject::find(std::string_view p) const {
    const SceneObject* cur = this;
    while (!p.empty()) {
        auto slash = p.find('/');
        std::string_view part = p.substr(0, slash);
        // Empty parts are skipped, so "a//b" and "/a/b" mean "a/b", and an empty path returns this
        // object.
        p = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
        if (part.empty()) continue;
        const SceneObject* next = nullptr;
        // An exact name match wins ("Name#2" may be a real name); otherwise "Name#k".
        for (auto& c : cur->children_)
            if (c->name == part) {
                next = c.get();
                break;
            }
        if (!next) {
            // k counts from 0 among the children with that name: with three children called Slot,
            // "Slot#2" is the third and plain "Slot" the first.
            auto [base, k] = splitIndexed(part);
            int seen = 0;
            for (auto& c : cur->children_)
                if (c->name == base && seen++ == k) {
                    next = c.get();
                    break;
                }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<SceneObject*>(cur);
}

namespace {
// Adds "#k" only when siblings share the name, so the second of two Rows becomes "Row#1" and a
// lone Row stays "Row".
std::string segment(const SceneObject* o) {
    const SceneObject* p = o->parent();
    if (!p) return o->name;
    int k = 0, same = 0;
    for (auto& c : p->children()) {
        if (c->name != o->name) continue;
        if (c.get() == o) k = same;
        ++same;
    }
    return same > 1 ? o->name + "#" + std::to_string(k) : o->name;
}
}  // namespace

std::string SceneObject::path() const {
    if (isWorldRoot_) return "";
    std::string out = segment(this);
    for (const SceneObject* o = parent_; o && !o->isWorldRoot_; o = o->parent_) out = segment(o) + "/" + out;
    return out;
}

// Builds the path upwards from d, leaving out this object's own name. When d is not in this
// subtree, out is left untouched.
bool SceneObject::relativePath(const SceneObject* d, std::string& out) const {
    if (d == this) {
        out.clear();
        return true;
    }
    std::string acc;
    for (const SceneObject* o = d; o; o = o->parent_) {
        if (o == this) {
            out = acc;
            return true;
        }
        acc = acc.empty() ? segment(o) : segment(o) + "/" + acc;
    }
    return false;
}

bool SceneObject::isDescendantOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

SceneObject* SceneObject::sceneRoot() {
    if (isWorldRoot_) return nullptr;
    SceneObject* o = this;
    while (o->parent_ && !o->parent_->isWorldRoot_) o = o->parent_;
    return o;
}

void SceneObject::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    refreshActivation();
}

void SceneObject::refreshActivation() {
    bool parentActive = parent_ && parent_->activeInHierarchy_;
    propagateActivation(parentActive);
}

void SceneObject::propagateActivation(bool parentActive) {
    if (isWorldRoot_) return;
    // inDestroy_ forces inactive, so a callback that calls setActive(true) during destruction
    // cannot enable the object again.
    bool now = parentActive && active_ && !inDestroy_;
    if (now == activeInHierarchy_) {
        // Unchanged here; children may still differ (e.g. after an adopt of an inactive child).
        if (!now) return;
    }
    Ref<SceneObject> self(this);
    if (now != activeInHierarchy_) shapeChanged();
    if (now && !activeInHierarchy_) {
        // Set before the callbacks, so that a setActive(false) made inside one sees an active
        // object and disables it properly.
        activeInHierarchy_ = true;
        // Snapshot: callbacks may add or remove components.
        std::vector<Ref<Component>> comps;
        for (auto& c : components_) comps.emplace_back(c.get());
        for (auto& r : comps) {
            Component* c = r.get();
            // self is tested before the member is read, since an earlier callback may have
            // destroyed this object.
            if (!c || !self || !activeInHierarchy_) continue;
            c->runAwake();  // also for components authored disabled
            if (r && activeInHierarchy_ && c->enabled_) c->runEnable();
        }
    } else if (!now && activeInHierarchy_) {
        activeInHierarchy_ = false;
        std::vector<Ref<Component>> comps;
        for (auto& c : components_) comps.emplace_back(c.get());
        for (auto& r : comps)
            if (Component* c = r.get()) {
                c->runDisable();
                c->stopAllTasks();
            }
    }
    if (!self) return;
    std::vector<Ref<SceneObject>> kids;
    for (auto& c : children_) kids.emplace_back(c.get());
    // Passes the current flag, not now, because a callback may have changed it; children that were
    // moved elsewhere meanwhile are skipped.
    for (auto& k : kids)
        if (SceneObject* c = k.get(); c && c->parent_ == this) c->propagateActivation(activeInHierarchy_);
}

Component* SceneObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    raw->typeIndex_ = detail::componentTypeIndex(typeid(*raw));
    kinds_ |= detail::kindsOf(raw);
    components_.push_back(std::move(c));
    shapeChanged();
    if (activeInHierarchy_) {
        Ref<Component> r(raw);
        raw->runAwake();
        if (r && activeInHierarchy_ && raw->enabled_) raw->runEnable();
    }
    return raw;
}

Component* SceneObject::componentByType(std::string_view typeName) const {
    for (auto& c : components_)
        if (typeName == c->typeName() && !c->destroyCalled_) return c.get();
    return nullptr;
}

void SceneObject::removeComponentNow(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
    if (it == components_.end()) return;
    // Taken out of the list first, so code run by runDestroy no longer finds it among the
    // components; the memory goes on return.
    std::unique_ptr<Component> keep = std::move(*it);
    components_.erase(it);
    // Rebuilt from the remaining components, because another one may share a bit with the one
    // removed.
    kinds_ = 0;
    for (auto& k : components_) kinds_ |= detail::kindsOf(k.get());
    shapeChanged();
    keep->runDestroy();
}

void SceneObject::runDestroyTree() {
    // Lifecycle for the whole tree while it is still intact, then the memory goes.
    inDestroy_ = true;
    // Disables the whole tree from the top down before the first runDestroy, which then goes from
    // the deepest children up.
    if (activeInHierarchy_) propagateActivation(false);
    std::vector<Ref<SceneObject>> kids;
    for (auto& c : children_) kids.emplace_back(c.get());
    for (auto& k : kids)
        if (SceneObject* c = k.get()) c->runDestroyTree();
    std::vector<Ref<Component>> comps;
    for (auto& c : components_) comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.get()) c->runDestroy();
}

}  // namespace eng
