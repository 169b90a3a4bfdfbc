#pragma once

#include "core/ports/Clock.h"
#include "core/ports/MainQueue.h"
#include "core/ports/TimerQueue.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kivo {

// A task queue that runs nothing by itself (a main queue, or a timer queue of the player): the
// thread that owns it (the replay's driver, which stands for the main thread, or a background
// queue's turn in the replay loop) asks for the next due time and runs what is due. Delays are
// measured on the clock it was given, so with a virtual clock every delayed task (haptic pulses,
// snapshot refreshes, idle checks, fade steps) happens at an exact virtual time.
//
// Threads: post/postAfter from any thread; nextDueTime and runOneDue only on the owning thread
// (the one that created the queue, which is also what isMainThread reports).
class TimedTaskQueue final : public MainQueue {
public:
    explicit TimedTaskQueue(const Clock& clock);

    void post(Task task) override;
    void postAfter(double delaySeconds, Task task) override;
    bool isMainThread() const override;

    // Clock time at which the earliest pending task is due, if any is pending.
    std::optional<double> nextDueTime() const;
    // Runs the earliest task due at `now` or before (the earliest posted among equals);
    // false when none is due.
    bool runOneDue(double now);
    std::size_t pendingCount() const;
    // Drops every pending task without running it (end of a replay).
    void clear();
    // How many tasks were ever posted: read before looking at the queue, then handed to
    // waitForPost so that a post in between is not slept through.
    std::uint64_t postCount() const;
    // Blocks until a task is posted or `timeoutSeconds` of real time have passed (live replay:
    // a pulse, a route change or a stop request posted from another thread wakes the driver).
    // With `seenPosts` (a postCount), returns at once if anything was posted since.
    void waitForPost(double timeoutSeconds);
    void waitForPost(double timeoutSeconds, std::uint64_t seenPosts);

private:
    struct Pending {
        double dueAt;
        std::uint64_t sequence;
        Task task;
    };

    const Clock& clock_;
    const std::thread::id owner_ = std::this_thread::get_id();
    mutable std::mutex lock_;
    std::vector<Pending> pending_; // guarded by lock_
    std::uint64_t sequence_ = 0;   // guarded by lock_
    std::condition_variable posted_;
};

} // namespace kivo
