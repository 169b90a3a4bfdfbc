#pragma once

#include "core/ports/ScrollDetector.h"

#include <atomic>

namespace kivo {

// A scroll source that is fed from outside: a replay calls `onScroll` on its input-thread
// stand-in with each recorded scroll event. start and stop only mark whether it runs.
class ReplayScrollDetector final : public ScrollDetector {
public:
    bool isRunning() const override { return running_.load(); }
    bool start() override {
        running_.store(true);
        return true;
    }
    void stop() override { running_.store(false); }

private:
    std::atomic<bool> running_{false};
};

} // namespace kivo
