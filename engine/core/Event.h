// Multicast events: subscribers are called in subscription order.
//
// A raise works on a snapshot, so handlers may subscribe or unsubscribe (themselves or others)
// while it runs: an unsubscribed handler that has not been called yet is skipped, a new one waits
// for the next raise. Raising an event with no subscribers does nothing.
#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace eng {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = unsigned long;

    // Adds a handler; returns its id for `unsubscribe`. `owner` (optional) groups handlers so that
    // one owner can drop all of its handlers at once.
    Id subscribe(Handler handler, const void* owner = nullptr) {
        auto e = std::make_shared<Entry>(Entry{++lastId_, owner, std::move(handler), true});
        entries_.push_back(e);
        return e->id;
    }
    void unsubscribe(Id id) {
        remove([id](const Entry& e) { return e.id == id; });
    }
    void unsubscribeOwner(const void* owner) {
        remove([owner](const Entry& e) { return e.owner == owner; });
    }
    void clear() {
        for (auto& e : entries_) e->live = false;
        entries_.clear();
    }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }

    void raise(Args... args) const {
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (e->live) e->handler(args...);
    }
    void operator()(Args... args) const { raise(args...); }

private:
    struct Entry {
        Id id;
        const void* owner;
        Handler handler;
        bool live;
    };
    template <class Pred>
    void remove(Pred pred) {
        for (auto& e : entries_)
            if (pred(*e)) e->live = false;
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->live; }),
                       entries_.end());
    }
    std::vector<std::shared_ptr<Entry>> entries_;
    Id lastId_ = 0;
};

}  // namespace eng
