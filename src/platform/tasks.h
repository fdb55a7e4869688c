// Work that should not hold up a frame (rasterising a picture,
// synthesising a clip): on a thread of its own where there are threads;
// in a build without them (the browser's), on the thread that first asks
// for its result, when it asks. Callers see one interface either way.
#pragma once
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tk {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kTasksHaveThreads = false;
#else
inline constexpr bool kTasksHaveThreads = true;
#endif

template <class F, class... Args> auto startTask(F&& f, Args&&... args) {
    return std::async(kTasksHaveThreads ? std::launch::async : std::launch::deferred, std::forward<F>(f),
                      std::forward<Args>(args)...);
}

namespace detail {
// Hands the job to a thread kept waiting for work, or to a new one when
// none is waiting: a job never waits behind another, so a job may wait on
// jobs it started itself.
void runOnKeptThread(std::function<void()> job);
}  // namespace detail

// As startTask, on threads kept from job to job rather than made for each:
// making a thread costs the caller tens of microseconds, and a level's load
// starts a raster per picture from the frame's own thread. Unlike
// startTask's, the future does not wait for the job when let go: its
// owner must take (get) every result before what the job reads goes away.
template <class F, class... Args> auto startKeptTask(F&& f, Args&&... args) {
    if constexpr (!kTasksHaveThreads) {
        return startTask(std::forward<F>(f), std::forward<Args>(args)...);
    } else {
        using Result = std::invoke_result_t<std::decay_t<F>, std::decay_t<Args>&...>;
        auto task = std::make_shared<std::packaged_task<Result()>>(
            [f = std::decay_t<F>(std::forward<F>(f)), args = std::make_tuple(std::forward<Args>(args)...)]() mutable {
                return std::apply(f, args);
            });
        std::future<Result> result = task->get_future();
        detail::runOnKeptThread([task] { (*task)(); });
        return result;
    }
}

// Whether get() has its result without waiting for another thread: done
// there, or to be done by get() itself when there are no threads.
template <class T> bool taskReady(const std::future<T>& task) {
    return task.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
}

}  // namespace tk
