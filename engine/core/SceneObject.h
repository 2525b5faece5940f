// Scene objects: a name, tag, layer, active flag, a parent with ordered children, a rect
// transform and the components they own. Parents own children; objects own components.
//
// Objects live in the world (engine/core/World.h) under its hidden root, or detached (a template
// being built or kept for instancing): a detached tree is never active in the hierarchy, so its
// components receive no lifecycle calls until it is attached.
//
// While a pass walks the live tree by reference (a TreeWalk lives: layout, drawing), the tree keeps
// its shape: adding, moving, reordering, detaching and immediately destroying objects are refused
// with a logged error (engine/core/Check.h) and nothing changes. Deferred destroys are always fine.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"

namespace eng {

class SceneObject : public Tracked {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    RectTransform rect;
    bool surviveSceneLoad = false;  // only meaningful on a scene root

    // --- hierarchy
    SceneObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    SceneObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    // Creates a child at the end (active; lifecycle runs if the new child is active in the hierarchy).
    SceneObject* addChild(std::string childName);
    // Adopts a detached object (or moves one from elsewhere) as the child at `index` (-1: last).
    SceneObject* adopt(std::unique_ptr<SceneObject> obj, int index = -1);
    // Moves this object under `newParent` (nullptr: the world's root) at `index` (-1: last).
    void setParent(SceneObject* newParent, int index = -1);
    // Removes this object from its parent and hands it over, detached (deactivating its tree).
    std::unique_ptr<SceneObject> detach();
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsLastSibling() { setSiblingIndex(-1); }
    void setAsFirstSibling() { setSiblingIndex(0); }
    // Child path below this object: names joined by '/', "Name#k" for the k-th of equal names.
    // Finds inactive objects too. Empty path: this object.
    SceneObject* find(std::string_view path) const;
    // This object's path from its scene root (excluding the world's hidden root).
    std::string path() const;
    // Path of `descendant` relative to this object ("" for itself; empty optional when not below it).
    bool relativePath(const SceneObject* descendant, std::string& out) const;
    bool isDescendantOf(const SceneObject* ancestor) const;
    bool isWorldRoot() const { return isWorldRoot_; }
    // The scene root this object is under (itself for a root); nullptr for the world's root.
    SceneObject* sceneRoot();

    // Held by a pass that walks the live tree by reference (see above).
    class TreeWalk {
    public:
        TreeWalk() { ++walks_; }
        ~TreeWalk() { --walks_; }
        TreeWalk(const TreeWalk&) = delete;
        TreeWalk& operator=(const TreeWalk&) = delete;
    };
    static bool treeWalked() { return walks_ > 0; }

    // Counts every change of the live tree's shape, of which objects are active in the hierarchy,
    // and of objects' components (added, removed, enabled, disabled). Passes that keep a list made
    // from the tree (the world's list of components to update) rebuild it when this moved on.
    static uint64_t shapeVersion() { return shapeVersion_; }
    static void shapeChanged() { ++shapeVersion_; }

    // --- activity
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    // Authoring-time flag for detached trees (no lifecycle).
    void setActiveSilently(bool on) { active_ = on; }
    // Destroy requested (takes effect at the end of the frame).
    bool destroyPending() const { return destroyPending_; }

    // --- components
    template <class T, class... A>
    T* addComponent(A&&... args) {
        return static_cast<T*>(attach(std::make_unique<T>(std::forward<A>(args)...)));
    }
    Component* attach(std::unique_ptr<Component> c);
    // False only when no component of this object is a T (T a registered kind, see
    // ENG_COMPONENT_KIND); always true for other types.
    template <class T>
    bool mayHave() const {
        const int bit = detail::KindBit<T>::bit;
        return bit < 0 || (kinds_ >> bit) & 1;
    }
    template <class T>
    T* getComponent() const {
        if (!mayHave<T>()) return nullptr;
        for (auto& c : components_)
            if (auto* t = componentCast<T>(c.get()); t && !c->destroyCalled_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        if (!mayHave<T>()) return out;
        for (auto& c : components_)
            if (auto* t = componentCast<T>(c.get()); t && !c->destroyCalled_) out.push_back(t);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !isDetachedRoot()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (includeInactive || ch->active_)
                if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const SceneObject* o = this; o && !o->isWorldRoot_; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* componentByType(std::string_view typeName) const;

    // Engine internals.
    void refreshActivation();
    void removeComponentNow(Component* c);
    void markDestroyPending() { destroyPending_ = true; }
    void runDestroyTree();
    static std::unique_ptr<SceneObject> makeWorldRoot();

private:
    template <class T>
    void collect(std::vector<T*>& out, bool includeInactive) const {
        if (mayHave<T>())
            for (auto& c : components_)
                if (auto* t = componentCast<T>(c.get()); t && !c->destroyCalled_) out.push_back(t);
        for (auto& ch : children_)
            if (includeInactive || ch->active_) ch->collect<T>(out, includeInactive);
    }
    bool isDetachedRoot() const { return !parent_ && !isWorldRoot_; }
    void propagateActivation(bool parentActive);
    std::unique_ptr<SceneObject> takeFromParent();
    bool shapeMayChange(const char* operation) const;

    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool isWorldRoot_ = false;
    bool inDestroy_ = false;
    uint64_t kinds_ = 0;  // detail::kindsOf of every component, ORed
    static inline int walks_ = 0;
    static inline uint64_t shapeVersion_ = 1;
};

template <class T>
T* Component::getComponent() const {
    return owner_ ? owner_->getComponent<T>() : nullptr;
}

template <class T>
T* CompRef<T>::get() const {
    SceneObject* o = object.get();
    return o ? o->getComponent<T>() : nullptr;
}
template <class T>
void CompRef<T>::set(T* c) {
    object.reset(c ? c->object() : nullptr);
}

}  // namespace eng
