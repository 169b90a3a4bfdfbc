#pragma once

#include "core/ports/ContactFrameSource.h"

#include <linux/input.h>

#include <cstdint>
#include <optional>
#include <vector>

struct libevdev;

namespace kivo::evdev {

// The position range of a touchpad's multitouch axes, in device units.
struct TouchpadRange {
    std::int32_t minX = 0;
    std::int32_t maxX = 1;
    std::int32_t minY = 0;
    std::int32_t maxY = 1;
};

// Turns one touchpad's multitouch protocol B event stream into contact frames, one per
// SYN_REPORT. Plain logic without I/O; owned by the reader thread of its device.
//
// Per slot it follows the tracking id (-1: no contact), position and tool type; per device the
// highest BTN_TOOL_* finger count, because touchpads with fewer slots than fingers report the
// extra fingers only there. A frame's count is the larger of the touching slots and that finger
// count; palms (MT_TOOL_PALM) are neither counted nor chosen as the first contact (a palm also
// takes its share off the BTN_TOOL_* count, which counts it as a finger). The first contact is
// the touching slot that went down earliest; x and y are normalised to 0 … 1 by the axis range,
// y flipped so that it grows upwards.
class TouchpadFrameAssembler {
public:
    TouchpadFrameAssembler(TouchpadRange range, int slots);

    // Takes the slots' current state from a freshly opened device (fingers already down).
    void loadState(const libevdev* device);

    // Feeds one event; returns the frame that a SYN_REPORT completes.
    std::optional<ContactFrame> feed(const input_event& event);

private:
    struct Slot {
        std::int32_t trackingId = -1;
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t toolType = MT_TOOL_FINGER;
        std::uint64_t downOrder = 0; // when the contact went down, as a running count
    };

    ContactFrame frame(double timestamp) const;
    Slot* current();

    TouchpadRange range_;
    std::vector<Slot> slots_;
    int currentSlot_ = 0;
    int toolFingers_ = 0; // from BTN_TOOL_FINGER … BTN_TOOL_QUINTTAP
    std::uint64_t nextDownOrder_ = 1;
};

} // namespace kivo::evdev
