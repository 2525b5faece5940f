// Multicast events: subscribers are called in subscription order.
//
// A raise works on a snapshot, so handlers may subscribe or disconnect (themselves or others)
// while it runs: a disconnected handler that has not been called yet is skipped, a new one waits
// for the next raise. Raising an event with no subscribers does nothing.
//
// Subscribing returns a Connection, and the handler stays only as long as that connection does:
//
//   eng::Connection c = button->onClick.subscribe([] { ... });   // scoped: gone with `c`
//   connect(LevelManager::OnLevelStart, [self](...) { ... });    // in a component: gone with it
//
// The second form (Component::connect) is how components listen: nobody unsubscribes by hand and
// nobody can take another's handlers away. Either side may go first: an event that is destroyed
// disconnects everything, and a connection that outlives its event reads disconnected.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

namespace detail {
struct Slot {
    virtual ~Slot() = default;
    unsigned long id = 0;
    bool live = true;
};
// The part of an event that its connections can reach; they hold it weakly.
struct EventCore {
    std::vector<std::shared_ptr<Slot>> slots;
    unsigned long lastId = 0;
    void remove(unsigned long id);
    bool has(unsigned long id) const;
};
}  // namespace detail

// One handler's place on one event. Move-only; destroying it (or `disconnect()`) removes the
// handler. A default-constructed or moved-from connection is disconnected.
class [[nodiscard]] Connection {
public:
    Connection() = default;
    Connection(Connection&& other) noexcept
        : core_(std::exchange(other.core_, {})), id_(std::exchange(other.id_, 0)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            disconnect();
            core_ = std::exchange(other.core_, {});
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    void disconnect();
    // False once disconnected, or once the event is gone.
    bool connected() const;

private:
    template <class... Args>
    friend class Event;
    Connection(std::weak_ptr<detail::EventCore> core, unsigned long id) : core_(std::move(core)), id_(id) {}

    std::weak_ptr<detail::EventCore> core_;
    unsigned long id_ = 0;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    // An event is a place that connections point at; it is neither copied nor moved.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        // A raise of this event still running skips the rest of its snapshot.
        if (core_)
            for (auto& s : core_->slots) s->live = false;
    }

    // Adds a handler after the others; it stays until the returned connection lets go.
    Connection subscribe(Handler handler) {
        if (!core_) core_ = std::make_shared<detail::EventCore>();
        auto slot = std::make_shared<Entry>();
        slot->id = ++core_->lastId;
        slot->handler = std::move(handler);
        core_->slots.push_back(slot);
        return Connection(core_, slot->id);
    }

    bool empty() const { return size() == 0; }
    size_t size() const { return core_ ? core_->slots.size() : 0; }

    void raise(Args... args) const {
        if (!core_) return;
        // Nothing of `this` is touched after the copy: a handler may destroy the event itself.
        const auto snapshot = core_->slots;
        for (const auto& s : snapshot)
            if (s->live) static_cast<const Entry&>(*s).handler(args...);
    }
    void operator()(Args... args) const { raise(args...); }

private:
    struct Entry : detail::Slot {
        Handler handler;
    };
    // Made by the first subscription: an event nobody listens to allocates nothing.
    std::shared_ptr<detail::EventCore> core_;
};

}  // namespace eng
