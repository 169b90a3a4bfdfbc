#include "platform/linux/evdev/ReadOnlyNode.h"

#include <fcntl.h>

#include <cerrno>

namespace kivo::evdev {

int openNodeReadOnly(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0 ? fd : -errno;
}

} // namespace kivo::evdev
