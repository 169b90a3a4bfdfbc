#pragma once

// A TimerQueue that runs nothing until the test says so: tasks become due against a FakeClock
// and run on the test thread in runDue(). Same rules as ManualMainQueue, which carries it.

#include "core/ports/TimerQueue.h"
#include "support/kivo_test/Fakes.h"

#include <utility>

namespace kivo::test {

class ManualTimerQueue final : public TimerQueue {
public:
    explicit ManualTimerQueue(const Clock& clock) : queue_(clock) {}

    void postAfter(double delaySeconds, Task task) override {
        queue_.postAfter(delaySeconds, std::move(task));
    }
    // Runs every task due now, in due order, including tasks that those tasks post and that
    // are due now too. Returns how many ran.
    int runDue() { return queue_.drain(); }
    // The earliest due time, or +infinity when nothing is pending.
    double nextDue() const { return queue_.nextDue(); }
    std::size_t pendingCount() const { return queue_.pendingCount(); }

private:
    ManualMainQueue queue_;
};

} // namespace kivo::test
