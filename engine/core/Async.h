// A job handed off the calling thread, awaited through its future (a waiting task polls it with
// `wait_for(0)`). With threads (eng::Platform::hasThreads) the job runs on a thread of its own, as
// std::async(std::launch::async) runs it; without (the browser build) it runs inside this call and
// the future is ready when it returns, so a caller written for the threaded case works unchanged.
#pragma once
#include <exception>
#include <future>
#include <type_traits>
#include <utility>

#include "engine/core/Platform.h"

namespace eng {

template <class F, class... Args>
std::future<std::invoke_result_t<std::decay_t<F>, std::decay_t<Args>...>> runAsync(F&& f, Args&&... args) {
    if constexpr (Platform::hasThreads()) {
        return std::async(std::launch::async, std::forward<F>(f), std::forward<Args>(args)...);
    } else {
        using R = std::invoke_result_t<std::decay_t<F>, std::decay_t<Args>...>;
        std::promise<R> promise;
        try {
            if constexpr (std::is_void_v<R>) {
                std::invoke(std::forward<F>(f), std::forward<Args>(args)...);
                promise.set_value();
            } else {
                promise.set_value(std::invoke(std::forward<F>(f), std::forward<Args>(args)...));
            }
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
        return promise.get_future();
    }
}

}  // namespace eng
