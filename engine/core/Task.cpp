/*
 * Runs coroutine tasks across frames from one shared list. Starting a task lists it and runs it at
 * once up to its first wait, which leaves a wait record in its state; each resume pass tests those
 * records and steps the tasks whose wait is over. A task awaiting another normally continues
 * straight from the child's end, not from the list walk. Stopping marks the state and frees the
 * coroutine frame, while the list entry stays until a pass drops it. The globals have no locking,
 * so calls belong on one thread.
 */
#include "engine/core/Task.h"

#include <exception>
#include <vector>

#include "engine/core/Check.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace eng {
namespace {
// In start order; ended and stopped tasks stay listed until the end of a resume call, so readers
// must check the flags.
std::vector<std::shared_ptr<TaskState>> gRunning;
unsigned long long gPass = 0;  // the scheduler pass in progress
bool gInPass = false;
const std::any kNoValue;
const std::string kNoName;

bool ownerStillActive(const TaskState& s) {
    // hasOwner tells a task started without an owner from one whose owner has since gone; the
    // latter must stop.
    if (!s.hasOwner) return true;
    Component* c = s.owner.get();
    return c && c->object() && c->object()->activeInHierarchy();
}

// The frame test makes a timed wait last at least one frame, even for zero seconds. With 0.5 game
// seconds begun in frame 10 at time 2.0, until is 2.5, so it ends in the first Frame pass after
// frame 10 where time has reached 2.5.
bool waitIsOver(const TaskState& s, tasks::Phase phase) {
    const TaskWait& w = s.wait;
    using K = TaskWait::Kind;
    if (phase == tasks::Phase::EndOfFrame) return w.kind == K::EndOfFrame;
    switch (w.kind) {
        case K::None: return true;
        case K::NextFrame: return Time::frameCount > w.frame;
        case K::GameSeconds: return Time::frameCount > w.frame && Time::time >= w.until;
        case K::RealSeconds: return Time::frameCount > w.frame && Time::realtimeSinceStartup >= w.until;
        case K::Until: return Time::frameCount > w.frame && w.pred && w.pred();
        case K::EndOfFrame: return false;
        // Catches a child that was stopped from outside while suspended: that path never reaches
        // takeWaiter, so the parent goes on in a later Frame pass.
        case K::Child: return !w.child || w.child->done || w.child->stopped;
    }
    return false;
}

// The task waiting for `child`, when it is still suspended on it and may run on.
std::shared_ptr<TaskState> takeWaiter(TaskState& child) {
    auto w = child.waiter.lock();
    child.waiter.reset();
    if (!w || w->done || w->stopped || w->running) return nullptr;
    if (w->wait.kind != TaskWait::Kind::Child || w->wait.child.get() != &child) return nullptr;
    if (!ownerStillActive(*w)) {
        w->stopped = true;
        w->destroyFrame();
        return nullptr;
    }
    return w;
}

// Runs `s` up to its next wait. When it ends, the task waiting for it runs on at once, and so on up
// the chain: a parent never waits a frame for its child. A loop, not recursion, so the stack stays
// flat however deep the nesting.
void step(std::shared_ptr<TaskState> s) {
    while (s) {
        s->wait = TaskWait{};
        s->running = true;
        ++detail::codeRuns;
        s->handle.resume();
        s->running = false;
        if (!s->stopped && !s->done) {
            s->wait.pass = gInPass ? gPass : 0;
            return;
        }
        s->destroyFrame();
        s = takeWaiter(*s);
    }
}
}  // namespace

TaskState::~TaskState() { destroyFrame(); }

// A running coroutine must not be destroyed, so a task that stops itself is freed by step once it
// suspends. The handle is cleared first because destroying the frame releases the promise's
// reference to this state, which can re-enter here through the destructor.
void TaskState::destroyFrame() {
    if (handle && !running) {
        auto h = handle;
        handle = nullptr;
        h.destroy();
    }
}

Task Task::promise_type::get_return_object() {
    state->handle = std::coroutine_handle<promise_type>::from_promise(*this);
    return Task(state);
}

// The exception does not reach an awaiting task, which runs on as after a normal end.
void Task::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::error("Task '" + state->name + "' failed: " + e.what());
    } catch (...) {
        log::error("Task '" + state->name + "' failed with an unknown error");
    }
    state->done = true;
}

void Task::promise_type::setNextFrame() {
    state->wait = TaskWait{TaskWait::Kind::NextFrame, 0, Time::frameCount, {}, {}};
}

bool Task::Awaiter::await_suspend(std::coroutine_handle<promise_type> h) {
    auto& parent = h.promise().state;
    if (!child) return false;
    Component* owner = parent->hasOwner ? parent->owner.get() : nullptr;
    // An unnamed child of "intro" is logged as "intro/child".
    std::string name = child->name.empty() ? parent->name + "/child" : child->name;
    TaskHandle started = tasks::start(Task(child), owner, name);
    // Returning false continues the parent without suspending. The waiter is set only after this
    // test, so a child that ends in its first run cannot try to resume a parent still inside this
    // call.
    if (started.done()) return false;
    child->waiter = parent;
    parent->wait = TaskWait{TaskWait::Kind::Child, 0, Time::frameCount, {}, child};
    return true;
}

template <TaskWait::Kind K>
void detail::SimpleAwait<K>::await_suspend(std::coroutine_handle<Task::promise_type> h) const {
    TaskWait w;
    w.kind = K;
    w.frame = Time::frameCount;
    if constexpr (K == TaskWait::Kind::GameSeconds) w.until = Time::time + amount;
    if constexpr (K == TaskWait::Kind::RealSeconds) w.until = Time::realtimeSinceStartup + amount;
    h.promise().state->wait = std::move(w);
}
// The template body lives in this file, so each kind used elsewhere needs an instantiation here to
// link.
template struct detail::SimpleAwait<TaskWait::Kind::NextFrame>;
template struct detail::SimpleAwait<TaskWait::Kind::EndOfFrame>;
template struct detail::SimpleAwait<TaskWait::Kind::GameSeconds>;
template struct detail::SimpleAwait<TaskWait::Kind::RealSeconds>;

void WaitUntil::await_suspend(std::coroutine_handle<Task::promise_type> h) {
    h.promise().state->wait = TaskWait{TaskWait::Kind::Until, 0, Time::frameCount, std::move(pred), {}};
}

void TaskHandle::stop() {
    // The child it awaits goes too: it was started for this task alone, which can no longer use it.
    std::shared_ptr<TaskState> t = state_;
    while (t && !t->done && !t->stopped) {
        // While a task runs its own code its wait is cleared, so a child is found only under a
        // suspended task.
        auto child = t->wait.kind == TaskWait::Kind::Child ? t->wait.child : nullptr;
        t->stopped = true;
        t->destroyFrame();
        t = std::move(child);
    }
}
const std::any& TaskHandle::lastValue() const { return state_ ? state_->lastValue : kNoValue; }
const std::string& TaskHandle::name() const { return state_ ? state_->name : kNoName; }

namespace tasks {

TaskHandle start(Task task, Component* owner, std::string name) {
    auto s = task.state();
    if (!s) return {};
    if (!ENG_CHECK(!s->started, owner, "task '" + s->name + "' started twice; a task runs once"))
        return TaskHandle(s);
    s->started = true;
    if (!name.empty()) s->name = std::move(name);
    if (owner) {
        s->owner.reset(owner);
        s->hasOwner = true;
        if (!owner->object() || !owner->object()->activeInHierarchy()) {
            log::warning("Task '" + s->name + "' could not start: its object is inactive");
            s->stopped = true;
            s->destroyFrame();
            return TaskHandle(s);
        }
    }
    gRunning.push_back(s);
    step(s);
    return TaskHandle(s);
}

void resume(Phase phase) {
    // Tasks may start others while being stepped, which grows gRunning; the copy keeps the loop
    // valid and leaves newcomers for a later pass.
    auto snapshot = gRunning;
    const bool outer = !gInPass;
    if (outer) {
        ++gPass;
        gInPass = true;
    }
    for (auto& s : snapshot) {
        if (s->done || s->stopped) continue;
        if (!ownerStillActive(*s)) {
            s->stopped = true;
            s->destroyFrame();
            continue;
        }
        // A parent resumed by its child's end earlier in this pass has waited on since.
        if (s->wait.pass == gPass) continue;
        if (waitIsOver(*s, phase)) step(s);
    }
    if (outer) gInPass = false;
    std::erase_if(gRunning, [](auto& s) { return s->done || s->stopped; });
}

void stopOwnedBy(const Component* owner) {
    for (auto& s : gRunning) {
        // Also stops owned tasks whose owner reference is already empty, whoever the owner was.
        if (s->hasOwner && (s->owner.get() == owner || !s->owner)) {
            s->stopped = true;
            s->destroyFrame();
        }
    }
}

void stopAll() {
    // Emptied first, since destructors run by freeing a frame may call back into the scheduler.
    auto all = std::move(gRunning);
    gRunning.clear();
    for (auto& s : all) {
        s->stopped = true;
        s->destroyFrame();
    }
}

size_t runningCount() {
    size_t n = 0;
    for (auto& s : gRunning)
        if (!s->done && !s->stopped) ++n;
    return n;
}

}  // namespace tasks
}  // namespace eng
