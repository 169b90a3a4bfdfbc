#pragma once

#include "core/ports/InputDetector.h"

#include <atomic>
#include <utility>

namespace kivo {

// The input detector of a replay: fed from outside with the recorded events, which it hands to
// the handlers the pipeline installed, exactly as the live detector hands over what it reads.
// start and stop only mark whether it runs; events delivered while stopped are dropped, as a
// stopped live detector delivers nothing.
//
// Threads: setHandlers, start and stop on the main thread (the replay's driver); deliver on the
// input thread's stand-in, one event at a time.
class ReplayInputDetector final : public InputDetector {
public:
    void setHandlers(ScrollCallback scroll, InteractionCallback interaction) override {
        onScroll_ = std::move(scroll);
        onInteraction_ = std::move(interaction);
    }
    bool isRunning() const override { return running_.load(std::memory_order_acquire); }
    bool start() override {
        running_.store(true, std::memory_order_release);
        return true;
    }
    void stop() override { running_.store(false, std::memory_order_release); }

    void deliver(const ScrollEvent& event) const {
        if (isRunning() && onScroll_) {
            onScroll_(event);
        }
    }
    void deliver(const InteractionEvent& event) const {
        if (isRunning() && onInteraction_) {
            onInteraction_(event);
        }
    }

private:
    ScrollCallback onScroll_;
    InteractionCallback onInteraction_;
    std::atomic<bool> running_{false};
};

} // namespace kivo
