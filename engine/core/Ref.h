// Weak handles to engine-owned things (scene objects, components).
//
// Parents own children and objects own components through std::unique_ptr. Anything that keeps a
// pointer across frames keeps a Ref instead: once the target is destroyed the Ref reads empty
// (`get()` returns nullptr, `bool(ref)` is false). A Ref costs one pointer and one weak count.
#pragma once
#include <memory>

namespace eng {

// The liveness token each tracked object carries. Destroying the object resets `alive`.
class Tracked {
public:
    Tracked() : alive_(std::make_shared<char>(1)) {}
    Tracked(const Tracked&) : alive_(std::make_shared<char>(1)) {}
    Tracked& operator=(const Tracked&) { return *this; }
    virtual ~Tracked() = default;

    std::weak_ptr<char> aliveToken() const { return alive_; }

protected:
    // Marks the object dead for every Ref before its memory goes away.
    void markDead() { alive_.reset(); }
    bool isMarkedDead() const { return !alive_; }

private:
    std::shared_ptr<char> alive_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) {
        reset(other.get());
    }

    void reset(T* target = nullptr) {
        ptr_ = target;
        token_ = target ? static_cast<const Tracked*>(target)->aliveToken() : std::weak_ptr<char>();
    }

    T* get() const { return (ptr_ && !token_.expired()) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    // True when this handle once pointed at something that is gone now.
    bool wasDestroyed() const { return ptr_ && token_.expired(); }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> token_;
};

}  // namespace eng
