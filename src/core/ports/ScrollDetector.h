#pragma once

#include "core/model/ScrollEvent.h"

#include <functional>

namespace kivo {

// A source of scroll events (the global input detector). The scroll pipeline controller
// depends on this interface only and uses only `onScroll`.
//
// Threads: set `onScroll` before `start` (on the main thread); the source then calls it
// synchronously on its own input thread, one event at a time. `start`, `stop` and `isRunning`
// belong to the main thread.
class ScrollDetector {
public:
    using ScrollCallback = std::function<void(const ScrollEvent&)>;

    virtual ~ScrollDetector() = default;

    // Called for every scroll event while running; empty means scroll events are dropped.
    ScrollCallback onScroll;

    virtual bool isRunning() const = 0;
    // Begins event delivery; true when running afterwards.
    virtual bool start() = 0;
    // Ends event delivery; returns once no more callbacks will be made.
    virtual void stop() = 0;
};

} // namespace kivo
