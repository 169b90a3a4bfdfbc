#include "core/pipeline/TimedTaskQueue.h"

#include <algorithm>
#include <chrono>

namespace kivo {

namespace {

template <typename P> bool earlier(const P& a, const P& b) {
    return a.dueAt != b.dueAt ? a.dueAt < b.dueAt : a.sequence < b.sequence;
}

} // namespace

TimedTaskQueue::TimedTaskQueue(const Clock& clock) : clock_(clock) {}

void TimedTaskQueue::post(Task task) {
    postAfter(0.0, std::move(task));
}

void TimedTaskQueue::postAfter(double delaySeconds, Task task) {
    const double due = clock_.now() + std::max(0.0, delaySeconds);
    {
        std::lock_guard guard(lock_);
        pending_.push_back({due, sequence_++, std::move(task)});
    }
    posted_.notify_all();
}

bool TimedTaskQueue::isMainThread() const {
    return std::this_thread::get_id() == owner_;
}

std::optional<double> TimedTaskQueue::nextDueTime() const {
    std::lock_guard guard(lock_);
    const auto first = std::min_element(pending_.begin(), pending_.end(), earlier<Pending>);
    if (first == pending_.end()) {
        return std::nullopt;
    }
    return first->dueAt;
}

bool TimedTaskQueue::runOneDue(double now) {
    Task task;
    {
        std::lock_guard guard(lock_);
        const auto first = std::min_element(pending_.begin(), pending_.end(), earlier<Pending>);
        if (first == pending_.end() || first->dueAt > now) {
            return false;
        }
        task = std::move(first->task);
        pending_.erase(first);
    }
    // Run outside the lock: the task may post more tasks.
    task();
    return true;
}

std::size_t TimedTaskQueue::pendingCount() const {
    std::lock_guard guard(lock_);
    return pending_.size();
}

std::uint64_t TimedTaskQueue::postCount() const {
    std::lock_guard guard(lock_);
    return sequence_;
}

void TimedTaskQueue::waitForPost(double timeoutSeconds) {
    waitForPost(timeoutSeconds, postCount());
}

void TimedTaskQueue::waitForPost(double timeoutSeconds, std::uint64_t seenPosts) {
    std::unique_lock guard(lock_);
    const std::uint64_t seen = seenPosts;
    posted_.wait_for(guard, std::chrono::duration<double>(std::max(0.0, timeoutSeconds)),
                     [&] { return sequence_ != seen; });
}

void TimedTaskQueue::clear() {
    std::vector<Pending> dropped;
    {
        std::lock_guard guard(lock_);
        dropped.swap(pending_);
    }
}

} // namespace kivo
