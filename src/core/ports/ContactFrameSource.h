#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace kivo {

// One touchpad frame: how many contacts touch and where the first of them is.
struct ContactFrame {
    int contactCount = 0; // touching contacts (fingers); palms are not counted
    // Position of the first contact (the touching one that went down earliest), normalised to
    // 0 … 1 across the surface: x grows to the right, y grows upwards. Only meaningful when
    // hasContact is true.
    bool hasContact = false;
    float x = 0.0F;
    float y = 0.0F;
    double timestamp = 0.0; // seconds, the device's own clock (informational only)
};

// Raw contact frames of the machine's touchpads.
//
// Threads: open, startDevices, stopDevices and deviceCount are called on the main thread only.
// Frames are delivered on the source's own reader thread (never the main thread), one frame at
// a time, from all devices in arrival order.
class ContactFrameSource {
public:
    using FrameCallback = std::function<void(const ContactFrame&)>;

    enum class Availability {
        available,   // the frame reader can be used
        unavailable, // the frame reader cannot be opened at all right now (may work later)
        incomplete,  // the frame reader is unusable for the rest of this process
    };

    virtual ~ContactFrameSource() = default;

    // Prepares the reader (libraries, udev). Cheap once it has succeeded.
    virtual Availability open() = 0;

    // Enumerates the touchpads, opens the readable ones read-only and starts delivering their
    // frames to `onFrame` on the reader thread. Returns the number of devices started (0 is a
    // valid answer), or nullopt when the device list itself cannot be obtained. Calling it while
    // devices run first stops them. Touchpads plugged in later may join while it runs.
    virtual std::optional<std::size_t> startDevices(FrameCallback onFrame) = 0;

    // Stops every device. Returns only when no frame callback is running and none will follow.
    // A no-op when nothing runs.
    virtual void stopDevices() = 0;

    // Devices currently delivering frames.
    virtual std::size_t deviceCount() const = 0;
};

} // namespace kivo
