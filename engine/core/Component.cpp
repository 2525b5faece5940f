#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace eng {

void Component::reflect(FieldVisitor& f) { f.field("enabled", enabled_); }

RectTransform& Component::rect() const { return owner_->rect; }
const std::string& Component::name() const { return owner_->name; }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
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
    awake();
}

void Component::runEnable() {
    if (enableCalled_ || !enabled_ || destroyCalled_) return;
    enableCalled_ = true;
    onEnable();
}

void Component::runStart() {
    if (started_) return;
    started_ = true;
    start();
}

void Component::runDisable() {
    if (!enableCalled_) return;
    enableCalled_ = false;
    onDisable();
}

void Component::runDestroy() {
    if (destroyCalled_) return;
    runDisable();
    stopAllTasks();
    destroyCalled_ = true;
    if (awoken_) onDestroy();
    connections_.clear();
    markDead();
}

}  // namespace eng
