/*
 * Runs a task inside a named runner and reads the last value it produced from the target's shared
 * state.
 */
#include "game/storage/CoroutineWithData.h"

namespace {
const std::any kNothing;

eng::Task runTarget(eng::Task target) { co_await std::move(target); }
}  // namespace

// The state pointer must be taken here, before the body moves `target` into the runner.
CoroutineWithData::CoroutineWithData(eng::Component* owner, eng::Task target) : target_(target.state()) {
    std::string name = target_ && !target_->name.empty() ? target_->name : "CoroutineWithData";
    coroutine_ = eng::tasks::start(runTarget(std::move(target)), owner, name);
}

eng::WaitUntil CoroutineWithData::wait() const {
    return eng::WaitUntil([h = coroutine_] { return h.done(); });
}

const std::any& CoroutineWithData::result() const { return target_ ? target_->lastValue : kNothing; }
