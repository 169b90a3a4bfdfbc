#pragma once

#include <functional>

namespace kivo {

// Something that runs tasks after a delay, one at a time, on a thread of its own choosing: the
// main queue (MainQueue) and the background timer queues (TimerQueue) are both this. Tasks run
// in order of their due time, those due at the same time in the order posted, and never inline.
// postAfter is callable from any thread.
class DelayedTaskQueue {
public:
    using Task = std::function<void()>;
    virtual ~DelayedTaskQueue() = default;
    // Runs `task` once `delaySeconds` (>= 0) have passed on the queue's clock.
    virtual void postAfter(double delaySeconds, Task task) = 0;
};

} // namespace kivo
