#pragma once

// Waits for what another thread delivers. Nothing here lets time pass for its own sake: the
// wait ends as soon as the condition holds, and the deadline only turns a hang into a failure.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace kivo::test {

template <typename T> class Mailbox {
public:
    void put(const T& item) {
        {
            std::lock_guard guard(lock_);
            items_.push_back(item);
        }
        changed_.notify_all();
    }

    // Waits until at least `count` items arrived; returns a copy of all of them.
    std::vector<T> waitFor(std::size_t count) {
        std::unique_lock guard(lock_);
        changed_.wait_for(guard, std::chrono::seconds(10), [&] { return items_.size() >= count; });
        return items_;
    }

    std::vector<T> snapshot() {
        std::lock_guard guard(lock_);
        return items_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<T> items_;
};

} // namespace kivo::test
