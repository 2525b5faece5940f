/*
 * Drives a component's lifecycle hooks through guarded entry points and numbers component types
 * for fast lookup. The guards for awake, enable, start, disable and destroy change their flag
 * before calling the hook, so a nested call returns at once instead of running it twice. Hooks run
 * inside a CallbackScope, whose stack answers which component is in the middle of a callback.
 */
#include "engine/core/Component.h"

#include <typeindex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace eng {

namespace {
// A local static, so registrations from other files during static initialisation find the list
// already built.
std::vector<detail::KindTest>& kinds() {
    static std::vector<detail::KindTest> list;
    return list;
}
}  // namespace

int detail::addComponentKind(KindTest test) {
    // A mask of 64 bits; kinds beyond it still work, through the plain search.
    if (kinds().size() >= 64) return -1;
    kinds().push_back(test);
    return static_cast<int>(kinds().size()) - 1;
}

const std::vector<detail::KindTest>& detail::componentKinds() { return kinds(); }

// Bit i stands for the kind registered i-th from zero: matching kinds 0 and 2 gives mask 5. The
// limit of 64 kinds keeps the shift in range.
uint64_t detail::kindsOf(Component* c) {
    uint64_t mask = 0;
    const auto& list = kinds();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i](c)) mask |= uint64_t{1} << i;
    return mask;
}

// A new type gets the current map size, so numbers run 0, 1, 2 and can index the cast tables; a
// known type keeps its number.
int detail::componentTypeIndex(const std::type_info& type) {
    static std::unordered_map<std::type_index, int> indices;
    return indices.try_emplace(std::type_index(type), static_cast<int>(indices.size())).first->second;
}

void Component::reflect(FieldVisitor& f) {
    f.field("enabled", enabled_);
    SceneObject::shapeChanged();  // a template or a tool may have switched `enabled` on a live object
}

// Reached when a type does not override update(). An override that calls this base version also
// clears the flag and stops its own updates.
void Component::update() {
    hasUpdate_ = false;
    SceneObject::shapeChanged();
}

RectTransform& Component::rect() const { return owner_->rect; }
const std::string& Component::name() const { return owner_->name; }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    SceneObject::shapeChanged();
    // On an inactive or unattached component only the flag changes; no hook runs.
    if (!owner_ || !owner_->activeInHierarchy()) return;
    if (on) {
        if (!awoken_) runAwake();
        runEnable();
    } else {
        runDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy() && !destroyCalled_;
}

TaskHandle Component::startTask(Task task, std::string taskName) {
    return tasks::start(std::move(task), this, std::move(taskName));
}

void Component::stopAllTasks() { tasks::stopOwnedBy(this); }

void Component::keep(Connection c) {
    // Connections to events that are gone (a destroyed button's onClick) would pile up otherwise.
    std::erase_if(connections_, [](const Connection& k) { return !k.connected(); });
    connections_.push_back(std::move(c));
}

void Component::runAwake() {
    if (awoken_) return;
    awoken_ = true;
    CallbackScope scope(this);
    awake();
}

void Component::runEnable() {
    // `enabled_` is tested here as well because awake() may just have switched the component off.
    if (enableCalled_ || !enabled_ || destroyCalled_) return;
    enableCalled_ = true;
    if (!started_) startsPending_ = true;
    CallbackScope scope(this);
    onEnable();
}

void Component::runStart() {
    if (started_) return;
    started_ = true;
    CallbackScope scope(this);
    start();
}

void Component::runUpdate() {
    CallbackScope scope(this);
    update();
}

void Component::runDisable() {
    // Pairs each onDisable() with an earlier onEnable(), so a component that was never enabled
    // gets neither.
    if (!enableCalled_) return;
    enableCalled_ = false;
    CallbackScope scope(this);
    onDisable();
}

void Component::runDestroy() {
    if (destroyCalled_) return;
    runDisable();
    stopAllTasks();
    // Set after runDisable() but before onDestroy(), so from that hook on the component can no
    // longer be enabled or connect to events.
    destroyCalled_ = true;
    SceneObject::shapeChanged();
    if (awoken_) {
        CallbackScope scope(this);
        onDestroy();
    }
    connections_.clear();
    markDead();
}

void Component::runPause(bool paused) {
    CallbackScope scope(this);
    onApplicationPause(paused);
}

void Component::runQuit() {
    CallbackScope scope(this);
    onApplicationQuit();
}

bool CallbackScope::isRunning(const Component& component) {
    for (const Component* c : running_)
        if (c == &component) return true;
    return false;
}

const Component* CallbackScope::runningUnder(const SceneObject& object) {
    // Searches from the newest callback back, climbing from its object through the parents. With a
    // callback running on a button inside a panel, asking about the panel finds the button's
    // component.
    for (auto it = running_.rbegin(); it != running_.rend(); ++it)
        for (const SceneObject* o = (*it)->object(); o; o = o->parent())
            if (o == &object) return *it;
    return nullptr;
}

}  // namespace eng
