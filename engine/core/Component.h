// Components: behaviour attached to a scene object.
//
// Lifecycle (called by the engine, never by game code):
//   awake()      once, when the object is first active in the hierarchy (an object authored inactive is
//                created at its first activation); runs at once during activation or instantiation
//   onEnable()   each time the component becomes active and enabled
//   start()      once, before the first update (in the next before-first-frame phase)
//   update()     every frame while active and enabled
//   onDisable()  each time it stops being active and enabled (also before destruction)
//   onDestroy()  once, when destroyed, only if awake() ran
//   onApplicationPause(bool), onApplicationQuit()   platform notifications, to active objects
// Waiting tasks started by a component stop when its object is deactivated or destroyed; its event
// connections (connect) are dropped when it is destroyed, right after onDestroy().
//
// Every component type is registered by name (see engine/resources/Registry.h) so templates can
// create it: declare it with ENG_COMPONENT(Name) in the class and ENG_REGISTER_COMPONENT(Name) in a .cpp.
#pragma once
#include <climits>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

namespace eng {

class SceneObject;
struct RectTransform;

#define ENG_COMPONENT(Name)                                       \
public:                                                           \
    static constexpr const char* kTypeName = #Name;               \
    const char* typeName() const override { return kTypeName; }   \
                                                                  \
private:

// Marks a callback of `component` as running for the scope's life. The lifecycle entry points hold
// one, and so does any module that calls into components (pointer handlers): World::destroyImmediate
// refuses to destroy a component, or an object, while a callback of it (or of an object below it)
// runs, because the callback goes on using it when the destroy returns. Main thread only.
namespace detail {
// Counts game code that ran: each component callback (a CallbackScope) and each step of a waiting
// task. eng::runFrame compares it to tell whether anything can have changed since its layout.
inline uint64_t codeRuns = 0;
}  // namespace detail

class CallbackScope {
public:
    explicit CallbackScope(const Component* component) {
        running_.push_back(component);
        ++detail::codeRuns;
    }
    ~CallbackScope() { running_.pop_back(); }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

    static bool isRunning(const Component& component);
    // The innermost running callback's component on `object` or below it; nullptr when none.
    static const Component* runningUnder(const SceneObject& object);

private:
    static inline std::vector<const Component*> running_;
};

class Component;

namespace detail {
// A small dense number for each dynamic type of component, given when a component is attached.
int componentTypeIndex(const std::type_info& type);
// Per target type T: for each component type index, where T lies inside such a component
// (byte offset), kNotA when it is no T, kUnknown until first asked. Main thread only.
constexpr int32_t kCastUnknown = INT32_MIN, kCastNotA = INT32_MIN + 1;
template <class T>
std::vector<int32_t>& castTable() {
    static std::vector<int32_t> table;
    return table;
}

// Component kinds: types (mostly bases) that passes look for on every object in every frame. Each
// object keeps a mask of the kinds its components are, so asking an object for a kind none of its
// components is costs one bit test. Registered during static initialisation (ENG_COMPONENT_KIND).
using KindTest = bool (*)(Component*);
int addComponentKind(KindTest test);
const std::vector<KindTest>& componentKinds();
uint64_t kindsOf(Component* c);
template <class T>
struct KindBit {
    static inline int bit = -1;  // -1: not a registered kind
};
}  // namespace detail

// `c` as a T (a component type, a base of one, or an interface it implements), or nullptr: what
// dynamic_cast<T*>(c) gives. Looking up is an array read: the answer for each pair of dynamic type
// and T is worked out once, because component lookups run for every object in every frame.
template <class T>
T* componentCast(Component* c);
template <class T>
const T* componentCast(const Component* c) {
    return componentCast<T>(const_cast<Component*>(c));
}

// Registers T as a component kind (see detail::addComponentKind); use once, in a .cpp.
#define ENG_COMPONENT_KIND(T)                                                                           \
    [[maybe_unused]] static const int T##_kind_ = ::eng::detail::KindBit<T>::bit =                      \
        ::eng::detail::addComponentKind([](::eng::Component* c) { return ::eng::componentCast<T>(c) != nullptr; })

class Component : public Tracked {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    virtual const char* typeName() const = 0;
    // Lists the authored fields (see Fields.h). The base lists `enabled`.
    virtual void reflect(FieldVisitor& f);

    SceneObject* object() const { return owner_; }
    RectTransform& rect() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool isAwake() const { return awoken_; }

    TaskHandle startTask(Task task, std::string name = {});
    void stopAllTasks();

    // Subscribes `handler` to `event` for as long as this component lives: it is never called
    // once the component is destroyed. Connecting a destroyed component does nothing.
    template <class... Args, class F>
    void connect(Event<Args...>& event, F&& handler) {
        if (destroyCalled_) return;
        keep(event.subscribe(std::forward<F>(handler)));
    }

    template <class T>
    T* getComponent() const;

    // Engine entry points (lifecycle); they keep the bookkeeping and call the hooks.
    void runAwake();
    void runEnable();
    void runStart();
    void runUpdate();
    void runDisable();
    void runDestroy();
    void runPause(bool paused);
    void runQuit();
    bool started() const { return started_; }
    bool enableCalled() const { return enableCalled_; }
    // False once update() turned out to be the empty one of this base: the world stops calling it.
    bool hasUpdate() const { return hasUpdate_; }
    // True when some component was enabled since the last before-first-frame phase (and may need
    // its start); the world skips that phase's walk otherwise. World::runStarts clears it.
    static bool startsPending() { return startsPending_; }
    static void clearStartsPending() { startsPending_ = false; }
    void markDestroyed() { markDead(); }

protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update();
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool) {}
    virtual void onApplicationQuit() {}

private:
    friend class SceneObject;
    template <class T>
    friend T* componentCast(Component* c);
    void keep(Connection c);

    SceneObject* owner_ = nullptr;
    int typeIndex_ = -1;  // detail::componentTypeIndex of the dynamic type, once attached
    std::vector<Connection> connections_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;
    bool destroyCalled_ = false;
    bool hasUpdate_ = true;
    static inline bool startsPending_ = false;
};

template <class T>
T* componentCast(Component* c) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        if (c->typeIndex_ < 0) return dynamic_cast<T*>(c);
        std::vector<int32_t>& table = detail::castTable<T>();
        const size_t i = static_cast<size_t>(c->typeIndex_);
        if (i >= table.size()) table.resize(i + 1, detail::kCastUnknown);
        int32_t& offset = table[i];
        if (offset == detail::kCastUnknown) {
            // Fixed for the dynamic type: one most-derived type places its base parts alike.
            T* t = dynamic_cast<T*>(c);
            offset = t ? static_cast<int32_t>(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c)) : detail::kCastNotA;
        }
        return offset == detail::kCastNotA ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
    }
}

}  // namespace eng
