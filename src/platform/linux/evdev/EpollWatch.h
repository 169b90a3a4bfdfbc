#pragma once

#include <sys/epoll.h>

#include <cstdint>

namespace kivo::evdev {

// Adds a descriptor to an epoll set, level-triggered for input, with the tag the loop
// dispatches on.
inline void epollWatch(int epollFd, int fd, std::uint64_t tag) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = tag;
    epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
}

} // namespace kivo::evdev
