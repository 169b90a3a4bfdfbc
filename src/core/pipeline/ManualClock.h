#pragma once

#include "core/ports/Clock.h"

#include <atomic>

namespace kivo {

// A clock that moves only when its owner sets it: the virtual time of an offline replay.
// Readable from any thread; set only by the thread that drives the replay, and never backwards.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start) : now_(start) {}
    double now() const override { return now_.load(std::memory_order_acquire); }
    // Moves the clock to `t` if that is later than now; earlier times are ignored.
    void advanceTo(double t) {
        if (t > now_.load(std::memory_order_relaxed)) {
            now_.store(t, std::memory_order_release);
        }
    }

private:
    std::atomic<double> now_;
};

} // namespace kivo
