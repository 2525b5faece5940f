/*
 * Finds handlers by id in the slot list that an event shares with its connections, which reach it
 * through a weak pointer.
 */
#include "engine/core/Event.h"

#include <algorithm>

namespace eng {

namespace detail {

void EventCore::remove(unsigned long id) {
    auto it = std::find_if(slots.begin(), slots.end(), [id](const auto& s) { return s->id == id; });
    if (it == slots.end()) return;
    (*it)->live = false;  // a raise's snapshot may still hold it
    slots.erase(it);
}

bool EventCore::has(unsigned long id) const {
    return std::any_of(slots.begin(), slots.end(), [id](const auto& s) { return s->id == id; });
}

}  // namespace detail

void Connection::disconnect() {
    // The locked pointer keeps the list alive even if destroying the handler destroys the event.
    if (auto core = core_.lock()) core->remove(id_);
    core_.reset();
    id_ = 0;
}

bool Connection::connected() const {
    auto core = core_.lock();
    return core && core->has(id_);
}

}  // namespace eng
