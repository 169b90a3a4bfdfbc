#include "platform/linux/evdev/EvdevDevice.h"

#include "platform/linux/evdev/ReadOnlyNode.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace kivo::evdev {

Result<std::unique_ptr<EvdevDevice>> EvdevDevice::open(const std::string& devnode) {
    const int fd = openNodeReadOnly(devnode.c_str());
    if (fd < 0) {
        return fail(devnode + ": " + std::strerror(-fd));
    }
    libevdev* evdev = nullptr;
    const int rc = libevdev_new_from_fd(fd, &evdev);
    if (rc < 0) {
        ::close(fd);
        return fail(devnode + ": not an evdev device (" + std::strerror(-rc) + ")");
    }
    // Event times on the monotonic clock, like every other time in Kivo.
    libevdev_set_clock_id(evdev, CLOCK_MONOTONIC);
    return std::unique_ptr<EvdevDevice>(new EvdevDevice(fd, evdev, devnode));
}

EvdevDevice::~EvdevDevice() {
    libevdev_free(evdev_);
    ::close(fd_);
}

} // namespace kivo::evdev
