#pragma once

#include "core/ports/ContactFrameSource.h"

#include <mutex>

namespace kivo {

// A touchpad that exists only in a trace: one device whose frames the replay hands over with
// deliver(), on the thread that stands for the touchpad reader thread.
//
// Threads: open/startDevices/stopDevices/deviceCount on the main thread (the replay driver);
// deliver on the reader stand-in thread, never concurrently with startDevices/stopDevices.
class ReplayContactFrameSource final : public ContactFrameSource {
public:
    Availability open() override { return Availability::available; }
    std::optional<std::size_t> startDevices(FrameCallback onFrame) override;
    void stopDevices() override;
    std::size_t deviceCount() const override;

    // Hands one frame to the detector if the device runs; dropped otherwise, as a stopped
    // touchpad delivers nothing.
    void deliver(const ContactFrame& frame);

private:
    mutable std::mutex lock_;
    FrameCallback onFrame_; // guarded by lock_; empty while stopped
};

} // namespace kivo
