#include "platform/linux/evdev/TouchpadFrameAssembler.h"

#include <libevdev/libevdev.h>

#include <algorithm>

namespace kivo::evdev {
namespace {

int fingersOfTool(unsigned code) {
    switch (code) {
    case BTN_TOOL_FINGER:
        return 1;
    case BTN_TOOL_DOUBLETAP:
        return 2;
    case BTN_TOOL_TRIPLETAP:
        return 3;
    case BTN_TOOL_QUADTAP:
        return 4;
    case BTN_TOOL_QUINTTAP:
        return 5;
    default:
        return 0;
    }
}

// The range comes from the device: widened before subtracting, since INT32_MAX - INT32_MIN
// does not fit an int32.
float normalised(std::int32_t value, std::int32_t minimum, std::int32_t maximum) {
    if (maximum <= minimum) {
        return 0.0F;
    }
    const double low = static_cast<double>(minimum);
    const double t = (static_cast<double>(value) - low) / (static_cast<double>(maximum) - low);
    return static_cast<float>(std::clamp(t, 0.0, 1.0));
}

} // namespace

TouchpadFrameAssembler::TouchpadFrameAssembler(TouchpadRange range, int slots)
    : range_(range), slots_(static_cast<std::size_t>(std::max(slots, 1))) {}

void TouchpadFrameAssembler::loadState(const libevdev* device) {
    auto* dev = const_cast<libevdev*>(device); // libevdev's getters take a non-const handle
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const auto slot = static_cast<unsigned>(i);
        auto& s = slots_[i];
        s.trackingId = libevdev_get_slot_value(dev, slot, ABS_MT_TRACKING_ID);
        s.x = libevdev_get_slot_value(dev, slot, ABS_MT_POSITION_X);
        s.y = libevdev_get_slot_value(dev, slot, ABS_MT_POSITION_Y);
        s.toolType = libevdev_get_slot_value(dev, slot, ABS_MT_TOOL_TYPE);
        s.downOrder = s.trackingId >= 0 ? nextDownOrder_++ : 0;
    }
    currentSlot_ = std::max(libevdev_get_current_slot(dev), 0);
    toolFingers_ = 0;
    for (unsigned code : {BTN_TOOL_FINGER, BTN_TOOL_DOUBLETAP, BTN_TOOL_TRIPLETAP, BTN_TOOL_QUADTAP,
                          BTN_TOOL_QUINTTAP}) {
        if (libevdev_get_event_value(dev, EV_KEY, code) != 0) {
            toolFingers_ = std::max(toolFingers_, fingersOfTool(code));
        }
    }
}

TouchpadFrameAssembler::Slot* TouchpadFrameAssembler::current() {
    if (currentSlot_ < 0 || static_cast<std::size_t>(currentSlot_) >= slots_.size()) {
        return nullptr; // the device names a slot beyond its own range: ignore its values
    }
    return &slots_[static_cast<std::size_t>(currentSlot_)];
}

std::optional<ContactFrame> TouchpadFrameAssembler::feed(const input_event& event) {
    if (event.type == EV_ABS) {
        if (event.code == ABS_MT_SLOT) {
            currentSlot_ = event.value;
            return std::nullopt;
        }
        Slot* slot = current();
        if (slot == nullptr) {
            return std::nullopt;
        }
        switch (event.code) {
        case ABS_MT_TRACKING_ID:
            if (event.value >= 0 && slot->trackingId < 0) {
                slot->downOrder = nextDownOrder_++;
            }
            slot->trackingId = event.value;
            break;
        case ABS_MT_POSITION_X:
            slot->x = event.value;
            break;
        case ABS_MT_POSITION_Y:
            slot->y = event.value;
            break;
        case ABS_MT_TOOL_TYPE:
            slot->toolType = event.value;
            break;
        default:
            break;
        }
        return std::nullopt;
    }
    if (event.type == EV_KEY) {
        const int fingers = fingersOfTool(event.code);
        if (fingers > 0) {
            if (event.value != 0) {
                toolFingers_ = fingers;
            } else if (toolFingers_ == fingers) {
                toolFingers_ = 0;
            }
        }
        return std::nullopt;
    }
    if (event.type == EV_SYN && event.code == SYN_REPORT) {
        const double timestamp = static_cast<double>(event.input_event_sec) +
                                 static_cast<double>(event.input_event_usec) * 1e-6;
        return frame(timestamp);
    }
    return std::nullopt;
}

ContactFrame TouchpadFrameAssembler::frame(double timestamp) const {
    ContactFrame f;
    f.timestamp = timestamp;
    int touching = 0;
    int palms = 0;
    const Slot* first = nullptr;
    for (const auto& slot : slots_) {
        if (slot.trackingId < 0) {
            continue;
        }
        if (slot.toolType == MT_TOOL_PALM) {
            ++palms;
            continue;
        }
        ++touching;
        if (first == nullptr || slot.downOrder < first->downOrder) {
            first = &slot;
        }
    }
    f.contactCount = std::max(touching, toolFingers_ - palms);
    if (first != nullptr) {
        f.hasContact = true;
        f.x = normalised(first->x, range_.minX, range_.maxX);
        f.y = 1.0F - normalised(first->y, range_.minY, range_.maxY);
    }
    return f;
}

} // namespace kivo::evdev
