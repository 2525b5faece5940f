// Waiting tasks: C++20 coroutines that run across frames.
//
//   eng::Task Blink(eng::Ref<eng::Image> img) {       // parameters by value: the task may outlive the caller
//       while (img) {
//           co_await eng::WaitSeconds(0.5f);         // game time
//           ...
//       }
//   }
//   component->startTask(Blink(image), "blink");
//
// A task is started by a component (`Component::startTask`) and belongs to it: it stops when the
// component's object is deactivated or destroyed. Starting runs the body at once up to its first
// wait. The scheduler resumes tasks in the frame phases of eng::runFrame (engine/core/Frame.h).
//
// Awaitables: `NextFrame{}`, `WaitSeconds{s}` (game time), `WaitRealSeconds{s}`, `WaitUntil{pred}`
// (tested once per frame, from the next frame on), `WaitWhile{pred}`, `EndOfFrame{}` (this frame, after
// rendering), another `Task` (started at once; the caller resumes as soon as it finishes, in the same
// frame and phase, at any depth of nesting).
// `co_yield value` stores the value (readable by the caller through `TaskHandle::lastValue`) and
// waits one frame. An exception escaping a task is logged with the task's name and ends the task.
//
// Never capture `this` or reference parameters in a task that can outlive them; pass Refs by value.
#pragma once
#include <any>
#include "engine/core/Coroutine.h"
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Ref.h"

namespace eng {

class Component;
struct TaskState;

struct TaskWait {
    enum class Kind { None, NextFrame, GameSeconds, RealSeconds, Until, EndOfFrame, Child };
    Kind kind = Kind::None;
    double until = 0;
    long long frame = 0;
    std::function<bool()> pred;
    std::shared_ptr<TaskState> child;
    unsigned long long pass = 0;  // the scheduler pass the wait began in (0: outside any)
};

struct TaskState {
    std::coroutine_handle<> handle;
    std::string name;
    Ref<Component> owner;
    bool hasOwner = false;
    bool started = false;
    bool done = false;
    bool stopped = false;
    bool running = false;
    std::any lastValue;
    TaskWait wait;
    std::weak_ptr<TaskState> waiter;  // the task awaiting this one, resumed as soon as this one ends
    ~TaskState();
    void destroyFrame();
};

class Task {
public:
    struct promise_type {
        std::shared_ptr<TaskState> state = std::make_shared<TaskState>();
        Task get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            state->done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
        template <class T>
        std::suspend_always yield_value(T&& value) {
            state->lastValue = std::any(std::forward<T>(value));
            setNextFrame();
            return {};
        }
        std::suspend_always yield_value(std::nullptr_t) {
            setNextFrame();
            return {};
        }
        void setNextFrame();
    };

    Task() = default;
    Task(Task&&) noexcept = default;
    Task& operator=(Task&&) noexcept = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    const std::shared_ptr<TaskState>& state() const { return state_; }
    explicit operator bool() const { return state_ != nullptr; }

    // Awaiting a task starts it (owned like the awaiting task) and resumes the caller when it ends.
    struct Awaiter {
        std::shared_ptr<TaskState> child;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<promise_type> h);
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() && { return Awaiter{std::move(state_)}; }

private:
    explicit Task(std::shared_ptr<TaskState> s) : state_(std::move(s)) {}
    std::shared_ptr<TaskState> state_;
};

// What a caller keeps of a started task.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskState> s) : state_(std::move(s)) {}
    bool valid() const { return state_ != nullptr; }
    bool done() const { return !state_ || state_->done || state_->stopped; }
    bool running() const { return !done(); }
    // Stops the task, with the child task it awaits (and that one's, all the way down).
    void stop();
    const std::any& lastValue() const;
    template <class T>
    const T* last() const {
        return state_ ? std::any_cast<T>(&state_->lastValue) : nullptr;
    }
    const std::string& name() const;
    const std::shared_ptr<TaskState>& state() const { return state_; }

private:
    std::shared_ptr<TaskState> state_;
};

namespace detail {
template <TaskWait::Kind K>
struct SimpleAwait {
    double amount = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const;
    void await_resume() const noexcept {}
};
}  // namespace detail

struct NextFrame : detail::SimpleAwait<TaskWait::Kind::NextFrame> {};
struct EndOfFrame : detail::SimpleAwait<TaskWait::Kind::EndOfFrame> {};
struct WaitSeconds : detail::SimpleAwait<TaskWait::Kind::GameSeconds> {
    explicit WaitSeconds(double s) { amount = s; }
};
struct WaitRealSeconds : detail::SimpleAwait<TaskWait::Kind::RealSeconds> {
    explicit WaitRealSeconds(double s) { amount = s; }
};
struct WaitUntil {
    std::function<bool()> pred;
    explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h);
    void await_resume() const noexcept {}
};
struct WaitWhile : WaitUntil {
    explicit WaitWhile(std::function<bool()> p)
        : WaitUntil([p = std::move(p)] { return !p(); }) {}
};

// The scheduler (one, on the main thread). eng::runFrame calls `resume` in its task phases.
namespace tasks {
// Starts a task owned by `owner` (may be null for engine-owned tasks) and runs it up to its first wait.
TaskHandle start(Task task, Component* owner, std::string name);
enum class Phase { Frame, EndOfFrame };
// Resumes every task whose wait is over in this phase, and the tasks waiting for those that end. A
// wait begun during this call is over in a later call at the earliest.
void resume(Phase phase);
// Stops every task owned by `owner`.
void stopOwnedBy(const Component* owner);
void stopAll();
size_t runningCount();
}  // namespace tasks

}  // namespace eng

namespace eng {
// Waits for an operation that reports `isDone()` (an HTTP request) or has an `isDone` flag (a scene
// load); the operation is kept alive by the wait.
template <class Op>
WaitUntil waitDone(std::shared_ptr<Op> op) {
    return WaitUntil([op = std::move(op)] {
        if (!op) return true;
        if constexpr (requires { op->isDone(); }) return bool(op->isDone());
        else return bool(op->isDone);
    });
}
}  // namespace eng
