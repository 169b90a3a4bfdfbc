// Guards the wake-up every loop relies on: a signal must make the descriptor readable until it
// is drained, several signals must need one drain, and a moved-from or closed one must do
// nothing and close nothing twice.
#include "core/util/EventFd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <utility>

namespace kivo {
namespace {

bool readable(const EventFd& wake) {
    pollfd fd{wake.fd(), POLLIN, 0};
    return ::poll(&fd, 1, 0) == 1 && (fd.revents & POLLIN) != 0;
}

TEST(EventFd, ASignalStaysReadableUntilOneDrainTakesAllOfThem) {
    const EventFd wake;
    ASSERT_TRUE(wake.valid());
    EXPECT_FALSE(readable(wake));
    wake.signal();
    wake.signal();
    EXPECT_TRUE(readable(wake));
    EXPECT_TRUE(readable(wake)); // looking does not consume
    wake.drain();
    EXPECT_FALSE(readable(wake));
    wake.drain(); // nothing pending: returns at once
    EXPECT_FALSE(readable(wake));
}

TEST(EventFd, IsCloseOnExecAndNonBlocking) {
    const EventFd wake;
    EXPECT_NE(::fcntl(wake.fd(), F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_NE(::fcntl(wake.fd(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(EventFd, MovingHandsOverTheDescriptorAndClosedOnesDoNothing) {
    EventFd first;
    const int fd = first.fd();
    EventFd second = std::move(first);
    EXPECT_EQ(second.fd(), fd);
    EXPECT_FALSE(first.valid()); // NOLINT(bugprone-use-after-move): moved-from state is defined
    first.signal();              // no descriptor: nothing happens
    EXPECT_FALSE(readable(second));
    second = EventFd::closed(); // closes fd
    EXPECT_FALSE(second.valid());
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1); // the old descriptor is closed
}

} // namespace
} // namespace kivo
