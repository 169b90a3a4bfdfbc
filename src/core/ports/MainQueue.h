#pragma once

#include "core/ports/DelayedTaskQueue.h"

namespace kivo {

// The main thread's task queue. Tasks run one at a time, in the order posted (delayed tasks in
// order of their due time). post/postAfter are callable from any thread.
class MainQueue : public DelayedTaskQueue {
public:
    // Runs `task` on the main thread at its next turn; never runs it inline.
    virtual void post(Task task) = 0;
    // postAfter (DelayedTaskQueue) runs it on the main thread once the delay has passed.
    // True when called on the thread that runs the tasks.
    virtual bool isMainThread() const = 0;
};

} // namespace kivo
