#pragma once

// A repeating main-thread timer the delegate can start and drop: the trust poll. Tolerance is
// how late a tick may come so the system can coalesce wake-ups (the poll needs no precision).
//
// Threads: main thread only; ticks run on the main thread.

#include <functional>
#include <memory>

namespace kivo {

class RepeatingTimer {
public:
    // Destroying the timer stops it; no tick runs afterwards.
    virtual ~RepeatingTimer() = default;
};

// Starts a timer that calls `tick` every `intervalSeconds` (first tick one interval from now)
// until the returned object is destroyed.
using RepeatingTimerFactory = std::function<std::unique_ptr<RepeatingTimer>(
    double intervalSeconds, double toleranceSeconds, std::function<void()> tick)>;

} // namespace kivo
