#include "platform/tasks.h"

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#endif

namespace tk::detail {

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)

namespace {

// A thread that has had nothing to do for this long ends.
constexpr auto kIdleEnd = std::chrono::seconds(10);

// Threads wait here for jobs. There is always a waiting thread for every
// job queued (one is made when there is not), so a job waiting on another
// it queued cannot hold it up, however many are busy.
class KeptThreads {
public:
    void run(std::function<void()> job) {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        if (jobs_.size() > waiting_) std::thread([this] { work(); }).detach();
        else wake_.notify_one();
    }

private:
    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++waiting_;
            const bool woken = wake_.wait_for(lock, kIdleEnd, [this] { return !jobs_.empty(); });
            --waiting_;
            if (!woken) return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    size_t waiting_ = 0;
};

}  // namespace

void runOnKeptThread(std::function<void()> job) {
    // Never destroyed: a thread still waiting at exit must find it there.
    static KeptThreads* const threads = new KeptThreads;
    threads->run(std::move(job));
}

#else

void runOnKeptThread(std::function<void()> job) { job(); }

#endif

}  // namespace tk::detail
