// Work that should not hold up a frame (rasterising a picture,
// synthesising a clip): on a thread of its own where there are threads;
// in a build without them (the browser's), on the thread that first asks
// for its result, when it asks. Callers see one interface either way.
#pragma once
#include <chrono>
#include <future>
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

// Whether get() has its result without waiting for another thread: done
// there, or to be done by get() itself when there are no threads.
template <class T> bool taskReady(const std::future<T>& task) {
    return task.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
}

}  // namespace tk
