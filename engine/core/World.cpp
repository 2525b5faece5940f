/*
 * Keeps the tree of live objects under one world root, runs the component phases of a frame and
 * swaps scenes. Deferred destroys and scene loads only enter queues; runDeferred works through
 * them, destroys first, then at most one scene load. The phases hold components through Refs and
 * test them again before a call, because a callback may destroy or disable others. A load clears
 * the old roots and then calls the installed builder; a failed build queues the start scene or
 * asks to quit.
 */
#include "engine/core/World.h"

#include "engine/core/Check.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"

namespace eng {

World& World::get() {
    static World w;
    return w;
}

World::World() : root_(SceneObject::makeWorldRoot()) {}

std::vector<SceneObject*> World::roots() const {
    std::vector<SceneObject*> out;
    out.reserve(root_->childCount());
    for (auto& c : root_->children()) out.push_back(c.get());
    return out;
}

SceneObject* World::create(std::string name, SceneObject* parent) {
    return (parent ? parent : root_.get())->addChild(std::move(name));
}

void World::destroy(SceneObject* obj, float delay) {
    if (!obj || obj->isWorldRoot()) return;
    // Marked at once, so tag searches skip the object for the rest of the frame although it still
    // exists.
    if (delay <= 0) obj->markDestroyPending();
    // Due in game time: asked for at 12.0 with a delay of 0.5, it goes at the end of the first
    // frame whose time reaches 12.5. A time scale of 0 holds it back.
    pending_.push_back({Ref<SceneObject>(obj), {}, Time::time + delay});
}

void World::destroy(Component* c, float delay) {
    if (!c) return;
    pending_.push_back({{}, Ref<Component>(c), Time::time + delay});
}

void World::destroyImmediate(SceneObject* obj) {
    if (!obj || obj->isWorldRoot()) return;
    const Component* busy = CallbackScope::runningUnder(*obj);
    if (!ENG_CHECK(!busy, obj,
                   "destroyImmediate while a callback of " + busy->object()->path() + " (" + busy->typeName() +
                       ") runs, which goes on using it; World::destroy does it at the end of the frame"))
        return;
    if (!ENG_CHECK(!SceneObject::treeWalked(), obj,
                   "destroyImmediate while a pass walks the tree; World::destroy does it at the end of the frame"))
        return;
    // The destroy callbacks run while the object still hangs in the tree; only then does detach
    // hand over ownership, and the reset frees it.
    obj->runDestroyTree();
    if (obj->parent()) {
        auto owned = obj->detach();
        owned.reset();
    }
}

void World::destroyImmediate(Component* c) {
    if (!c || !c->object()) return;
    if (!ENG_CHECK(!CallbackScope::isRunning(*c), c,
                   "destroyImmediate of a component during its own callback; World::destroy does it at the end of the frame"))
        return;
    c->object()->removeComponentNow(c);
}

SceneObject* World::findWithTag(std::string_view tag) const {
    auto all = findAllWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

namespace {
// An inactive object prunes its whole subtree, while one awaiting destruction is only left out
// itself and its children are still searched.
void collectTagged(SceneObject* o, std::string_view tag, std::vector<SceneObject*>& out) {
    if (!o->activeInHierarchy()) return;
    if (o->tag == tag && !o->destroyPending()) out.push_back(o);
    for (auto& c : o->children()) collectTagged(c.get(), tag, out);
}
void collectNamed(SceneObject* o, std::string_view name, bool inactive, std::vector<SceneObject*>& out) {
    if (!inactive && !o->activeInHierarchy()) return;
    if (o->name == name) out.push_back(o);
    for (auto& c : o->children()) collectNamed(c.get(), name, inactive, out);
}
void collectComponents(SceneObject* o, std::vector<Ref<Component>>& out, bool updatingOnly = false) {
    if (!o->activeInHierarchy()) return;
    for (auto& c : o->components())
        if (c->enabled() && (!updatingOnly || c->hasUpdate())) out.emplace_back(c.get());
    for (auto& c : o->children()) collectComponents(c.get(), out, updatingOnly);
}
}  // namespace

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& c : root_->children()) collectTagged(c.get(), tag, out);
    return out;
}

SceneObject* World::findPath(std::string_view path, bool activeOnly) const {
    SceneObject* o = root_->find(path);
    // A path that leads to the world root itself counts as not found.
    if (!o || o->isWorldRoot()) return nullptr;
    if (activeOnly && !o->activeInHierarchy()) return nullptr;
    return o;
}

std::vector<SceneObject*> World::findAllNamed(std::string_view name, bool includeInactive) const {
    std::vector<SceneObject*> out;
    for (auto& c : root_->children()) collectNamed(c.get(), name, includeInactive, out);
    return out;
}

void World::forEachActiveComponent(const std::function<void(Component&)>& fn) {
    // Collected first, as `fn` may change the tree. An earlier call can also destroy or disable a
    // later component, so the loop tests each one again.
    std::vector<Ref<Component>> comps;
    for (auto& c : root_->children()) collectComponents(c.get(), comps);
    for (auto& r : comps)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) fn(*c);
}

void World::runStarts() {
    // Only a component enabled since the last time can be waiting for its start.
    if (!Component::startsPending()) return;
    // Cleared before the starts run; clearing it afterwards would wipe out a mark set for
    // components they enable.
    Component::clearStartsPending();
    // Starts may enable further components; those start in the same phase, up to a bound that only
    // a start enabling another without end would reach.
    for (int round = 0; round < kStartRounds; ++round) {
        bool any = false;
        forEachActiveComponent([&](Component& c) {
            if (!c.started()) {
                any = true;
                c.runStart();
            }
        });
        // A round without a start means nothing is left. If A enables B, round 1 may start A,
        // round 2 B, and round 3 finds none.
        if (!any) return;
    }
    const Component* left = nullptr;
    forEachActiveComponent([&](Component& c) {
        if (!left && !c.started()) left = &c;
    });
    ENG_CHECK(!left, left,
              "starts enabled further components more than " + std::to_string(kStartRounds) +
                  " rounds deep; the rest start in the next frame");
}

void World::runUpdates() {
    if (updatingVersion_ != SceneObject::shapeVersion()) {
        updating_.clear();
        for (auto& c : root_->children()) collectComponents(c.get(), updating_, true);
        updatingVersion_ = SceneObject::shapeVersion();
    }
    // Iterated as it was at the start of the phase: changes the updates make show next frame.
    const size_t n = updating_.size();
    // The list can shrink during an update, as reset() empties it, so the current size is checked
    // as well as `n`.
    for (size_t i = 0; i < n && i < updating_.size(); ++i) {
        Component* c = updating_[i].get();
        // Not started: enabled during this frame's updates, it starts next frame.
        if (c && c->isActiveAndEnabled() && c->started() && c->hasUpdate()) c->runUpdate();
    }
}

void World::runDeferred() {
    // Taken out as a whole, so that requests made by destroy callbacks land in the emptied
    // `pending_` and are not run in this pass.
    auto due = std::move(pending_);
    pending_.clear();
    std::vector<Pending> later;
    for (auto& p : due) {
        // The small margin keeps rounding in the summed frame times from delaying a destroy by a
        // frame.
        if (p.at > Time::time + 1e-9) {
            later.push_back(std::move(p));
            continue;
        }
        // An entry names a component or an object. If its target is gone already, both Refs read
        // empty and nothing happens.
        if (Component* c = p.comp.get()) {
            if (c->object()) c->object()->removeComponentNow(c);
        } else if (SceneObject* o = p.obj.get()) {
            destroyImmediate(o);
        }
    }
    for (auto& p : pending_) later.push_back(std::move(p));  // destroys requested by onDestroy
    pending_ = std::move(later);
    for (auto& p : pending_)
        if (SceneObject* o = p.obj.get(); o && p.at <= Time::time) o->markDestroyPending();
    scenes::processPending();
}

void World::notifyPause(bool paused) {
    forEachActiveComponent([paused](Component& c) { c.runPause(paused); });
}

void World::notifyQuit() {
    forEachActiveComponent([](Component& c) { c.runQuit(); });
}

void World::reset() {
    tasks::stopAll();
    for (auto* r : roots()) destroyImmediate(r);
    pending_.clear();
    updating_.clear();
    updatingVersion_ = 0;
    scenes::reset();
    // Again, since destroy callbacks may have started new tasks.
    tasks::stopAll();
}

namespace scenes {
namespace {
Builder gBuilder;
int gActive = -1;
struct Request {
    int index = -1;
    bool async = false;
    long long requestedFrame = 0;
    std::shared_ptr<AsyncLoad> op;
    std::function<void()> onDone;
};
std::vector<Request> gRequests;

void performLoad(int index) {
    World& w = World::get();
    for (auto* r : w.roots())
        if (!r->surviveSceneLoad) w.destroyImmediate(r);
    // Set before building, so the builder already reads the new index from activeIndex().
    gActive = index;
    if (!gBuilder) {
        log::error("No scene builder installed; scene " + std::to_string(index) + " is empty");
        return;
    }
    if (gBuilder(index)) return;
    // The old scene is gone already; an empty world would leave the player in front of a blank
    // screen with nothing to tap. Any other scene falls back to the start scene; without that one
    // there is nothing to show at all.
    if (index != kStartScene) {
        log::error("Scene " + std::to_string(index) + " could not be built; the start scene is loaded instead");
        gRequests.push_back({kStartScene, false, Time::frameCount, nullptr, {}});
    } else {
        log::error("The start scene (scene " + std::to_string(kStartScene) + ") could not be built: nothing to show, quitting");
        Platform::requestQuit(1);
    }
}
}  // namespace

void setBuilder(Builder builder) { gBuilder = std::move(builder); }

void load(int index) { gRequests.push_back({index, false, Time::frameCount, nullptr, {}}); }

std::shared_ptr<AsyncLoad> loadAsync(int index, std::function<void()> onDone) {
    auto op = std::make_shared<AsyncLoad>();
    gRequests.push_back({index, true, Time::frameCount, op, std::move(onDone)});
    return op;
}

int activeIndex() { return gActive; }
bool loadPending() { return !gRequests.empty(); }

void processPending() {
    if (gRequests.empty()) return;
    // An asynchronous load completes at the end of the frame after the one that asked for it.
    auto& first = gRequests.front();
    // Asked for in frame 10, it waits at the end of frame 10 (10 >= 10) and loads at the end of
    // frame 11. Requests behind it wait too, since only the front is looked at.
    if (first.async && first.requestedFrame >= Time::frameCount) {
        first.op->progress = 0.9f;
        return;
    }
    // Moved out and erased before loading, because the load and `onDone` may queue further
    // requests, which can reallocate the vector and leave `first` dangling.
    Request r = std::move(first);
    gRequests.erase(gRequests.begin());
    performLoad(r.index);
    if (r.op) {
        r.op->progress = 1;
        r.op->isDone = true;
    }
    if (r.onDone) r.onDone();
}

// The builder stays installed, so scenes can be loaded again after a reset.
void reset() {
    gRequests.clear();
    gActive = -1;
}
}  // namespace scenes

}  // namespace eng
