#include "core/audio/player/BackgroundTimerQueue.h"

#include <algorithm>

#if defined(__linux__)
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace kivo {

namespace {

// Best effort: a queue that cannot lower its priority or widen its slack still runs its tasks.
void configureCurrentThread(const TimerQueueOptions& options) {
#if defined(__linux__)
    const std::string shortName = options.name.substr(0, 15);
    pthread_setname_np(pthread_self(), shortName.c_str());
    if (options.niceness != 0) {
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), options.niceness);
    }
    if (options.leewaySeconds > 0.0) {
        const auto slackNanoseconds = static_cast<unsigned long>(options.leewaySeconds * 1e9);
        prctl(PR_SET_TIMERSLACK, slackNanoseconds, 0UL, 0UL, 0UL);
    }
#else
    (void)options;
#endif
}

} // namespace

BackgroundTimerQueue::BackgroundTimerQueue(TimerQueueOptions options)
    : thread_([this, options = std::move(options)] { run(options); }) {}

BackgroundTimerQueue::~BackgroundTimerQueue() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void BackgroundTimerQueue::postAfter(double delaySeconds, Task task) {
    const auto delay = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::max(0.0, delaySeconds)));
    {
        std::lock_guard guard(lock_);
        pending_.emplace(std::make_pair(std::chrono::steady_clock::now() + delay, sequence_++),
                         std::move(task));
    }
    wake_.notify_all();
}

void BackgroundTimerQueue::run(const TimerQueueOptions& options) {
    configureCurrentThread(options);
    std::unique_lock guard(lock_);
    while (!stopping_) {
        if (pending_.empty()) {
            wake_.wait(guard);
            continue;
        }
        const TimePoint due = pending_.begin()->first.first;
        if (std::chrono::steady_clock::now() < due) {
            wake_.wait_until(guard, due);
            continue;
        }
        Task task = std::move(pending_.begin()->second);
        pending_.erase(pending_.begin());
        guard.unlock();
        task();
        guard.lock();
    }
}

} // namespace kivo
