#pragma once

// TimerQueue on a dedicated thread. Threads: postAfter from any thread; tasks run on the
// queue's own thread; the destructor (on the owner's thread) stops the thread and drops tasks
// not yet due.

#include "core/ports/TimerQueue.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace kivo {

struct TimerQueueOptions {
    // Thread name (Linux keeps the first 15 bytes).
    std::string name;
    // Scheduling niceness of the thread (0 normal; 10 for background utility work).
    int niceness = 0;
    // How late a wake-up may come so the system can coalesce it with others (Linux timer slack).
    double leewaySeconds = 0.0;
};

class BackgroundTimerQueue final : public TimerQueue {
public:
    explicit BackgroundTimerQueue(TimerQueueOptions options);
    ~BackgroundTimerQueue() override;
    BackgroundTimerQueue(const BackgroundTimerQueue&) = delete;
    BackgroundTimerQueue& operator=(const BackgroundTimerQueue&) = delete;

    void postAfter(double delaySeconds, Task task) override;

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    void run(const TimerQueueOptions& options);

    std::mutex lock_;
    std::condition_variable wake_;
    // Ordered by due time, then by posting order.
    std::map<std::pair<TimePoint, std::uint64_t>, Task> pending_;
    std::uint64_t sequence_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kivo
