// Guards the session-activity follower against missing logind's announcements (with the value
// or by invalidation), against not finding the session of a program started outside one, and
// the input source against keeping devices open while another session is in front.

#include "DeviceFixtures.h"
#include "FakeInputNodes.h"
#include "FakeLogind.h"
#include "TouchEvents.h"
#include "Waiting.h"
#include "platform/linux/evdev/EvdevContactFrameSource.h"
#include "platform/linux/evdev/EvdevInputSource.h"
#include "platform/linux/evdev/LogindSessionMonitor.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>

namespace kivo::test {
namespace {

using evdev::EvdevContactFrameSource;
using evdev::EvdevContactFrameSourceOptions;
using evdev::EvdevInputSource;
using evdev::EvdevInputSourceOptions;
using evdev::LogindSessionMonitor;

// Waits for the monitor's descriptor and processes until it reports a change.
std::optional<bool> nextChange(LogindSessionMonitor& monitor) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto change = monitor.process()) {
            return change;
        }
        pollfd p{monitor.fd(), POLLIN, 0};
        ::poll(&p, 1, 100);
    }
    return std::nullopt;
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.running()) {
            GTEST_FAIL() << "dbus-daemon could not be started";
        }
    }
    PrivateBus bus;
};

TEST_F(SessionTest, FollowsActiveAnnouncedWithItsValueOrByInvalidation) {
    struct Case {
        const char* name;
        FakeLogind::Knows knows;
        FakeLogind::Announce announce;
    };
    const Case cases[] = {
        {"process in the session", FakeLogind::Knows::process, FakeLogind::Announce::withValue},
        {"started outside any session", FakeLogind::Knows::onlyTheUsersDisplay,
         FakeLogind::Announce::withValue},
        {"announced by invalidation", FakeLogind::Knows::process,
         FakeLogind::Announce::byInvalidation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLogind logind(bus.address(), c.knows);
        ASSERT_TRUE(logind.ready());
        auto opened = LogindSessionMonitor::open(bus.address());
        ASSERT_TRUE(opened) << opened.error();
        auto& monitor = *opened;
        EXPECT_EQ(monitor->sessionPath(), FakeLogind::sessionPath);
        EXPECT_TRUE(monitor->active());
        EXPECT_EQ(monitor->process(), std::nullopt);

        logind.setActive(false, c.announce);
        EXPECT_EQ(nextChange(*monitor), false);
        EXPECT_FALSE(monitor->active());
        logind.setActive(true, c.announce);
        EXPECT_EQ(nextChange(*monitor), true);
    }
}

TEST_F(SessionTest, NoLogindOrNoBusIsReportedNotFatal) {
    const auto noLogind = LogindSessionMonitor::open(bus.address()); // nobody owns login1
    ASSERT_FALSE(noLogind);
    EXPECT_NE(noLogind.error().find("no logind session"), std::string::npos) << noLogind.error();
    const auto noBus = LogindSessionMonitor::open("unix:path=/nonexistent/kivo/bus");
    ASSERT_FALSE(noBus);
    EXPECT_FALSE(noBus.error().empty());
}

bool pumpUntil(EvdevInputSource& source, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        pollfd p{source.pollFd(), POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            source.dispatch();
        }
    }
    return done();
}

class CountingSink final : public InputSink {
public:
    void onScroll(const RawScroll&) override {}
    void onKey(const RawKey&) override { ++keys; }
    void onButton(const RawButton&) override {}
    void onMotion(const RawMotion&) override {}
    void onDevice(const RawDevice& e) override { (e.added ? added : removed) += 1; }
    int keys = 0;
    int added = 0;
    int removed = 0;
};

TEST_F(SessionTest, InputSourceClosesTheDevicesWhileAnotherSessionIsInFront) {
    FakeLogind logind(bus.address(), FakeLogind::Knows::process, /*active=*/false);
    ASSERT_TRUE(logind.ready());
    const int keyboard = FakeInputNodes::add(keyboardDescriptor());
    EvdevInputSourceOptions options;
    options.devicePaths = std::vector<std::string>{FakeInputNodes::devnode(keyboard)};
    options.sessionBus = bus.address();
    EvdevInputSource source(options);
    CountingSink sink;
    const auto installed = source.install(sink);
    ASSERT_TRUE(installed) << installed.error();
    // Installed while in the background: the nodes close at once.
    ASSERT_TRUE(pumpUntil(source, [&] { return sink.removed == 1; }));
    EXPECT_EQ(FakeInputNodes::openFiles(keyboard), 0);

    logind.setActive(true);
    ASSERT_TRUE(pumpUntil(source, [&] { return sink.added == 2; }));
    ASSERT_TRUE(FakeInputNodes::waitForOpenFiles(keyboard, 2));
    FakeInputNodes::emitFrame(keyboard, {{EV_KEY, KEY_S, 1}});
    ASSERT_TRUE(pumpUntil(source, [&] { return sink.keys == 1; }));

    logind.setActive(false);
    ASSERT_TRUE(pumpUntil(source, [&] { return sink.removed == 2; }));
    EXPECT_EQ(FakeInputNodes::openFiles(keyboard), 0);
    source.uninstall();
}

TEST_F(SessionTest, TouchpadFramesPauseWhileAnotherSessionIsInFront) {
    FakeLogind logind(bus.address(), FakeLogind::Knows::process);
    ASSERT_TRUE(logind.ready());
    const int pad = FakeInputNodes::add(touchpadDescriptor());
    EvdevContactFrameSourceOptions options;
    options.devicePaths = std::vector<std::string>{FakeInputNodes::devnode(pad)};
    options.sessionBus = bus.address();
    EvdevContactFrameSource source(options);
    auto frames = std::make_shared<Mailbox<ContactFrame>>();
    ASSERT_EQ(source.startDevices([frames](const ContactFrame& f) { frames->put(f); }), 1U);
    using namespace touch;
    FakeInputNodes::emitFrame(pad, join({down(0, 1, 900, 1000), down(1, 2, 1500, 1000),
                                         down(2, 3, 2100, 1000), tool(3)}));
    ASSERT_EQ(frames->waitFor(1).size(), 1U);

    // Switched away under the fingers: the contacts end and the pad closes.
    logind.setActive(false);
    ASSERT_TRUE(FakeInputNodes::waitForOpenFiles(pad, 0));
    auto seen = frames->waitFor(2);
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[1].contactCount, 0);
    EXPECT_EQ(source.deviceCount(), 0U);

    logind.setActive(true);
    ASSERT_TRUE(FakeInputNodes::waitForOpenFiles(pad, 1));
    FakeInputNodes::emitFrame(pad, move(0, 1000, 1000));
    seen = frames->waitFor(3);
    ASSERT_EQ(seen.size(), 3U);
    EXPECT_EQ(seen[2].contactCount, 3);
    EXPECT_EQ(source.deviceCount(), 1U);
    source.stopDevices();
}

} // namespace
} // namespace kivo::test
