// Runs a waiting task and keeps the last value it produced (`co_yield`), so that one task can wait
// for another and then read its outcome:
//
//   CoroutineWithData cd(owner, storage->prepareGameResources(list));
//   co_await cd.wait();
//   bool ok = cd.resultAs<bool>() && *cd.resultAs<bool>();
//
// Wait through `wait()` rather than writing `co_await eng::WaitUntil([h = cd.coroutine()] {...})`:
// g++ 12 destroys a lambda written inside a co_await expression twice, which drops the captured
// handle's reference count below zero and frees the task state while it is still in use.
//
// The runner starts at once as a task of `owner` (engine-owned when `owner` is null) and runs the
// target inside it, so whatever the target waits for (a web request, a delay, a condition, the next
// frame, another task) the runner waits for too; it stops with its owner. The result stays readable
// after the runner ends, and while it runs shows the latest value produced.
#pragma once
#include <any>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Task.h"

class CoroutineWithData {
public:
    CoroutineWithData(eng::Component* owner, eng::Task target);

    // The runner's handle: done when the target has finished (or was stopped with the owner).
    const eng::TaskHandle& coroutine() const { return coroutine_; }
    // Awaitable: resumes the awaiting task once the runner is done.
    eng::WaitUntil wait() const;
    // The last value the target produced; empty until it produced one.
    const std::any& result() const;
    template <class T>
    const T* resultAs() const {
        return std::any_cast<T>(&result());
    }

private:
    std::shared_ptr<eng::TaskState> target_;
    eng::TaskHandle coroutine_;
};
