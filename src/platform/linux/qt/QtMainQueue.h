#pragma once

#include "core/ports/MainQueue.h"

#include <memory>

class QObject;

namespace kivo {

// The main queue on the Qt event loop of the thread that constructs it (the main thread, which
// runs QCoreApplication::exec). Tasks are queued events on a QObject living there, so they run
// one at a time in posting order and never inline, even when posted from the main thread;
// delayed tasks are precise single-shot timers started on the main thread.
//
// Threads: construct and destroy on the main thread; post, postAfter and isMainThread from any
// thread while the queue exists. Tasks still pending when it is destroyed are dropped.
class QtMainQueue final : public MainQueue {
public:
    QtMainQueue();
    ~QtMainQueue() override;
    QtMainQueue(const QtMainQueue&) = delete;
    QtMainQueue& operator=(const QtMainQueue&) = delete;

    void post(Task task) override;
    // The delay counts from the call, also when the timer can only be started a little later
    // on the main thread.
    void postAfter(double delaySeconds, Task task) override;
    bool isMainThread() const override;

private:
    std::unique_ptr<QObject> context_;
};

} // namespace kivo
