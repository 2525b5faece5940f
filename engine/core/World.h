// The world: every live scene object, deferred destruction, scene changes and the frame phases that
// are the world's (eng::runFrame in engine/core/Frame.h calls them in the frame's order).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SceneObject.h"

namespace eng {

class World {
public:
    static World& get();

    SceneObject& root() { return *root_; }
    // Scene roots in order.
    std::vector<SceneObject*> roots() const;
    // Creates an object under `parent` (nullptr: a new scene root).
    SceneObject* create(std::string name, SceneObject* parent = nullptr);

    // Destroys at the end of the frame (after `delay` game seconds when given). Refs read empty then.
    void destroy(SceneObject* obj, float delay = 0);
    void destroy(Component* c, float delay = 0);
    // Destroys at once (lifecycle included). Refused (engine/core/Check.h) while a callback of the
    // component, or of a component on the object or below it, is running (CallbackScope), and while
    // a pass walks the tree (SceneObject::TreeWalk): use `destroy` there.
    void destroyImmediate(SceneObject* obj);
    void destroyImmediate(Component* c);

    // Active objects only, as in a scene query; nullptr when none.
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    // A path from a scene root ("Canvas/Board/Letters#2"). `activeOnly` skips inactive objects.
    SceneObject* findPath(std::string_view path, bool activeOnly = false) const;
    // Objects with this name anywhere (depth first), active only unless asked.
    std::vector<SceneObject*> findAllNamed(std::string_view name, bool includeInactive = false) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (auto* r : roots())
            if (auto* t = r->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto* r : roots()) {
            if (!includeInactive && !r->activeSelf()) continue;
            auto v = r->getComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }
    // Visits every active component in hierarchy order (a snapshot: changes show next time).
    void forEachActiveComponent(const std::function<void(Component&)>& fn);

    // Frame phases, called by eng::runFrame. Starts that enable further components start those in
    // the same phase, for up to kStartRounds rounds; components still waiting then are reported
    // (engine/core/Check.h) and start in the next frame.
    static constexpr int kStartRounds = 8;
    void runStarts();
    void runUpdates();
    void runDeferred();
    void notifyPause(bool paused);
    void notifyQuit();

    // Destroys everything (lifecycle included), stops every task, forgets pending work. Tests and
    // the application's shutdown use it.
    void reset();

private:
    World();
    struct Pending {
        Ref<SceneObject> obj;
        Ref<Component> comp;
        double at;
    };
    std::unique_ptr<SceneObject> root_;
    std::vector<Pending> pending_;
    // The active, enabled components with an update of their own, in hierarchy order, as of
    // SceneObject::shapeVersion() `updatingVersion_`: an unchanged tree is not walked again.
    std::vector<Ref<Component>> updating_;
    uint64_t updatingVersion_ = 0;
};

// Scenes by index, built from files by a builder the resources module installs.
namespace scenes {
struct AsyncLoad {
    bool isDone = false;
    float progress = 0;
};
using Builder = std::function<bool(int index)>;
void setBuilder(Builder builder);
// The scene the application opens with.
inline constexpr int kStartScene = 0;
// Replaces every scene root not marked `surviveSceneLoad` by scene `index`, at the end of this frame.
// When the builder cannot build it (missing or malformed file), the error is logged and the start
// scene is loaded instead at the end of the next frame; when the start scene itself cannot be built,
// the application is asked to quit with exit code 1.
void load(int index);
// The same, completing on a later frame; `onDone` runs after the new scene's objects are created.
std::shared_ptr<AsyncLoad> loadAsync(int index, std::function<void()> onDone = {});
int activeIndex();
// A load is waiting for the end of the frame.
bool loadPending();
// Called by World::runDeferred.
void processPending();
void reset();
}  // namespace scenes

}  // namespace eng
