#pragma once

#include <functional>

namespace kivo {

// The main thread's task queue. Tasks run one at a time, in the order posted (delayed tasks in
// order of their due time). post/postAfter are callable from any thread.
class MainQueue {
public:
    using Task = std::function<void()>;
    virtual ~MainQueue() = default;
    // Runs `task` on the main thread at its next turn; never runs it inline.
    virtual void post(Task task) = 0;
    // Runs `task` on the main thread once `delaySeconds` (>= 0) have passed on the queue's clock.
    virtual void postAfter(double delaySeconds, Task task) = 0;
    // True when called on the thread that runs the tasks.
    virtual bool isMainThread() const = 0;
};

} // namespace kivo
