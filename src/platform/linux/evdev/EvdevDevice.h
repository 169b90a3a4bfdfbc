#pragma once

#include "core/util/Result.h"

#include <libevdev/libevdev.h>

#include <memory>
#include <string>

namespace kivo::evdev {

// One evdev node opened read-only (never grabbed) and read through libevdev.
//
// Threads: owned and used by one thread at a time (the reader that polls its descriptor).
class EvdevDevice {
public:
    // Opens the node; a failure says why in one line.
    static Result<std::unique_ptr<EvdevDevice>> open(const std::string& devnode);

    ~EvdevDevice();
    EvdevDevice(const EvdevDevice&) = delete;
    EvdevDevice& operator=(const EvdevDevice&) = delete;

    int fd() const { return fd_; }
    const std::string& devnode() const { return devnode_; }
    libevdev* handle() const { return evdev_; }

    enum class ReadResult {
        drained, // everything pending was read; the device stays
        gone,    // the device was unplugged or failed: close it
    };

    // Reads every pending event and hands each to onEvent(const input_event&), in order.
    // When the kernel dropped events (SYN_DROPPED), the events libevdev derives from the
    // device's current state take the place of the lost ones, ending with a SYN_REPORT, so the
    // caller's view of keys and contacts is whole again. SYN_DROPPED itself is not passed on.
    template <typename OnEvent> ReadResult readPending(OnEvent&& onEvent);

private:
    EvdevDevice(int fd, libevdev* evdev, std::string devnode)
        : fd_(fd), evdev_(evdev), devnode_(std::move(devnode)) {}

    int fd_;
    libevdev* evdev_;
    std::string devnode_;
};

template <typename OnEvent> EvdevDevice::ReadResult EvdevDevice::readPending(OnEvent&& onEvent) {
    input_event ev{};
    int rc = libevdev_next_event(evdev_, LIBEVDEV_READ_FLAG_NORMAL, &ev);
    while (rc == LIBEVDEV_READ_STATUS_SUCCESS || rc == LIBEVDEV_READ_STATUS_SYNC) {
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            // ev is SYN_DROPPED: read the synchronisation events until libevdev has none left
            // (-EAGAIN), then carry on with normal reading.
            rc = libevdev_next_event(evdev_, LIBEVDEV_READ_FLAG_SYNC, &ev);
            while (rc == LIBEVDEV_READ_STATUS_SYNC) {
                onEvent(static_cast<const input_event&>(ev));
                rc = libevdev_next_event(evdev_, LIBEVDEV_READ_FLAG_SYNC, &ev);
            }
        } else {
            onEvent(static_cast<const input_event&>(ev));
        }
        rc = libevdev_next_event(evdev_, LIBEVDEV_READ_FLAG_NORMAL, &ev);
    }
    return rc == -EAGAIN ? ReadResult::drained : ReadResult::gone;
}

} // namespace kivo::evdev
