#pragma once

// A background queue that runs tasks after a delay, one at a time, on its own thread. The
// sample player's idle check and drag-ambience fade steps run on two of them. Tests use a manual
// queue driven by a fake clock instead, so no test waits for real time to pass.

#include <functional>

namespace kivo {

class TimerQueue {
public:
    using Task = std::function<void()>;
    virtual ~TimerQueue() = default;
    // Runs `task` on the queue's thread once `delaySeconds` (>= 0) have passed, never inline.
    // Tasks due at the same time run in the order posted. Callable from any thread.
    virtual void postAfter(double delaySeconds, Task task) = 0;
};

} // namespace kivo
