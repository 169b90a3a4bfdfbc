// Guards the libinput + libevdev source against lost or doubled key repeats, a missing scroll
// stop, wrong wheel units or signs, devices that join or leave unnoticed, nodes left open while
// the session is inactive, and opening devices for writing or grabbing them.

#include "DeviceFixtures.h"
#include "FakeInputNodes.h"
#include "TouchEvents.h"
#include "platform/linux/evdev/EvdevInputSource.h"
#include "support/kivo_test/Fakes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <functional>
#include <variant>

namespace kivo::test {
namespace {

using evdev::EvdevInputSource;
using evdev::EvdevInputSourceOptions;
using Event = std::variant<RawScroll, RawKey, RawButton, RawMotion, RawDevice>;

class RecordingSink final : public InputSink {
public:
    void onScroll(const RawScroll& e) override { events.emplace_back(e); }
    void onKey(const RawKey& e) override { events.emplace_back(e); }
    void onButton(const RawButton& e) override { events.emplace_back(e); }
    void onMotion(const RawMotion& e) override { events.emplace_back(e); }
    void onDevice(const RawDevice& e) override { events.emplace_back(e); }

    template <typename T> std::vector<T> all() const {
        std::vector<T> out;
        for (const auto& e : events) {
            if (const auto* t = std::get_if<T>(&e)) {
                out.push_back(*t);
            }
        }
        return out;
    }

    std::vector<Event> events;
};

// The test thread plays the detector's input thread: wait on the source's descriptor and
// dispatch until the sink holds what the test waits for (or ten seconds went by for nothing).
bool pumpUntil(EvdevInputSource& source, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        pollfd p{source.pollFd(), POLLIN, 0};
        if (::poll(&p, 1, 100) > 0 && !source.dispatch()) {
            return false;
        }
    }
    return true;
}

class EvdevInputSourceTest : public ::testing::Test {
protected:
    void install(const std::vector<int>& devices) {
        EvdevInputSourceOptions options;
        options.sessionBus.reset(); // the session is followed in session_monitor_test
        options.devicePaths.emplace();
        for (int device : devices) {
            options.devicePaths->push_back(FakeInputNodes::devnode(device));
        }
        source = std::make_unique<EvdevInputSource>(options, &log);
        const auto installed = source->install(sink);
        ASSERT_TRUE(installed) << installed.error();
        ASSERT_TRUE(pumpUntil(*source, [&] { return devicesAdded() == devices.size(); }));
    }

    std::size_t devicesAdded() const {
        std::size_t n = 0;
        for (const auto& d : sink.all<RawDevice>()) {
            n += d.added ? 1 : 0;
        }
        return n;
    }

    void TearDown() override {
        if (source) {
            source->uninstall();
        }
    }

    RecordingSink sink;
    CapturingLog log;
    std::unique_ptr<EvdevInputSource> source;
};

TEST_F(EvdevInputSourceTest, TwoFingerScrollDeliversFingerValuesThenOneStop) {
    const int pad = FakeInputNodes::add(touchpadDescriptor());
    ASSERT_NO_FATAL_FAILURE(install({pad}));
    using namespace touch;
    twoFingerScrollTowardsTheUser(pad);
    ASSERT_TRUE(pumpUntil(*source, [&] {
        const auto scrolls = sink.all<RawScroll>();
        return !scrolls.empty() && scrolls.back().stop;
    }));

    const auto scrolls = sink.all<RawScroll>();
    ASSERT_GE(scrolls.size(), 3U);
    for (std::size_t i = 0; i + 1 < scrolls.size(); ++i) {
        EXPECT_EQ(scrolls[i].source, ScrollSourceKind::finger);
        EXPECT_FALSE(scrolls[i].stop) << "scroll " << i;
        EXPECT_GT(scrolls[i].vertical, 0.0) << "libinput's sign: positive is down";
        EXPECT_EQ(scrolls[i].horizontal, 0.0);
        EXPECT_EQ(scrolls[i].v120Vertical, 0.0);
    }
    const auto& stop = scrolls.back();
    EXPECT_EQ(stop.source, ScrollSourceKind::finger);
    EXPECT_EQ(stop.vertical, 0.0);
    EXPECT_EQ(stop.horizontal, 0.0);
    EXPECT_EQ(stop.device, sink.all<RawDevice>().front().device);
}

TEST_F(EvdevInputSourceTest, WheelNotchesCarryV120WithLibinputsSign) {
    const int mouse = FakeInputNodes::add(mouseDescriptor());
    ASSERT_NO_FATAL_FAILURE(install({mouse}));
    struct Case {
        const char* name;
        std::uint16_t notchCode;
        std::uint16_t hiResCode;
        int notches;
        double v120Vertical;
        double v120Horizontal;
    };
    const Case cases[] = {
        {"away from the user", REL_WHEEL, REL_WHEEL_HI_RES, 1, -120.0, 0.0},
        {"towards the user", REL_WHEEL, REL_WHEEL_HI_RES, -1, 120.0, 0.0},
        {"two notches at once", REL_WHEEL, REL_WHEEL_HI_RES, -2, 240.0, 0.0},
        {"tilted right", REL_HWHEEL, REL_HWHEEL_HI_RES, 1, 0.0, 120.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink.events.clear();
        FakeInputNodes::emitFrame(
            mouse, {{EV_REL, c.hiResCode, 120 * c.notches}, {EV_REL, c.notchCode, c.notches}});
        ASSERT_TRUE(pumpUntil(*source, [&] { return !sink.all<RawScroll>().empty(); }));
        const auto scrolls = sink.all<RawScroll>();
        ASSERT_EQ(scrolls.size(), 1U);
        const auto& s = scrolls[0];
        EXPECT_EQ(s.source, ScrollSourceKind::wheel);
        EXPECT_FALSE(s.stop);
        EXPECT_EQ(s.v120Vertical, c.v120Vertical);
        EXPECT_EQ(s.v120Horizontal, c.v120Horizontal);
        // The scroll value keeps the sign of v120 (libinput: 15 degrees per notch by default).
        EXPECT_EQ(s.vertical, c.v120Vertical / 8.0);
        EXPECT_EQ(s.horizontal, c.v120Horizontal / 8.0);
    }
}

TEST_F(EvdevInputSourceTest, KernelRepeatsArriveOnceEachBetweenPressAndRelease) {
    const int keyboard = FakeInputNodes::add(keyboardDescriptor());
    ASSERT_NO_FATAL_FAILURE(install({keyboard}));
    const InputDeviceId id = sink.all<RawDevice>().front().device;
    for (int value : {1, 2, 2, 0}) {
        FakeInputNodes::emitFrame(keyboard, {{EV_KEY, KEY_A, value}});
    }
    FakeInputNodes::emitFrame(keyboard, {{EV_KEY, KEY_SPACE, 1}});
    ASSERT_TRUE(pumpUntil(*source, [&] { return sink.all<RawKey>().size() >= 5; }));
    // Let libinput read the same frames too: its copy of the keys must not be passed on.
    FakeInputNodes::emitFrame(keyboard, {{EV_KEY, KEY_SPACE, 0}});
    ASSERT_TRUE(pumpUntil(*source, [&] { return sink.all<RawKey>().size() >= 6; }));
    source->dispatch();

    const auto keys = sink.all<RawKey>();
    ASSERT_EQ(keys.size(), 6U);
    const std::pair<std::uint32_t, std::int32_t> expected[] = {
        {KEY_A, 1}, {KEY_A, 2}, {KEY_A, 2}, {KEY_A, 0}, {KEY_SPACE, 1}, {KEY_SPACE, 0}};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].code, expected[i].first) << "key " << i;
        EXPECT_EQ(keys[i].value, expected[i].second) << "key " << i;
        EXPECT_EQ(keys[i].device, id);
    }
}

TEST_F(EvdevInputSourceTest, KeyboardWithoutAReaderStillTypesThroughLibinput) {
    const int keyboard = FakeInputNodes::add(keyboardDescriptor());
    FakeInputNodes::limitOpenFiles(keyboard, 1); // libinput's open succeeds, the reader's not
    ASSERT_NO_FATAL_FAILURE(install({keyboard}));
    EXPECT_EQ(FakeInputNodes::openFiles(keyboard), 1);
    for (int value : {1, 2, 0}) {
        FakeInputNodes::emitFrame(keyboard, {{EV_KEY, KEY_BACKSPACE, value}});
    }
    ASSERT_TRUE(pumpUntil(*source, [&] { return sink.all<RawKey>().size() >= 2; }));
    source->dispatch();
    const auto keys = sink.all<RawKey>();
    ASSERT_EQ(keys.size(), 2U); // the repeat is what only the reader could have seen
    EXPECT_EQ(keys[0].code, static_cast<std::uint32_t>(KEY_BACKSPACE));
    EXPECT_EQ(keys[0].value, 1);
    EXPECT_EQ(keys[1].value, 0);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0], "[Purlo] Key repeats unavailable for a keyboard (" +
                            FakeInputNodes::devnode(keyboard) +
                            ": Device or resource busy); its keys still arrive.");
}

TEST_F(EvdevInputSourceTest, KeyboardReaderResynchronisesAfterDroppedEvents) {
    const int keyboard = FakeInputNodes::add(keyboardDescriptor());
    ASSERT_NO_FATAL_FAILURE(install({keyboard}));
    // Shift went down while the reader's queue overflowed; libevdev recovers it from the
    // device's key state.
    FakeInputNodes::emitDropped(keyboard, {{EV_KEY, KEY_LEFTSHIFT, 1}});
    ASSERT_TRUE(pumpUntil(*source, [&] { return !sink.all<RawKey>().empty(); }));
    FakeInputNodes::emitFrame(keyboard, {{EV_KEY, KEY_LEFTSHIFT, 0}});
    ASSERT_TRUE(pumpUntil(*source, [&] { return sink.all<RawKey>().size() >= 2; }));
    const auto keys = sink.all<RawKey>();
    ASSERT_EQ(keys.size(), 2U);
    EXPECT_EQ(keys[0].code, static_cast<std::uint32_t>(KEY_LEFTSHIFT));
    EXPECT_EQ(keys[0].value, 1);
    EXPECT_EQ(keys[1].value, 0);
}

TEST_F(EvdevInputSourceTest, ButtonsAndMotionComeFromLibinput) {
    const int mouse = FakeInputNodes::add(mouseDescriptor());
    ASSERT_NO_FATAL_FAILURE(install({mouse}));
    FakeInputNodes::emitFrame(mouse, {{EV_KEY, BTN_LEFT, 1}});
    FakeInputNodes::emitFrame(mouse, {{EV_REL, REL_X, 10}});
    FakeInputNodes::emitFrame(mouse, {{EV_KEY, BTN_LEFT, 0}});
    FakeInputNodes::emitFrame(mouse, {{EV_KEY, BTN_RIGHT, 1}});
    ASSERT_TRUE(pumpUntil(*source, [&] { return sink.all<RawButton>().size() >= 3; }));
    const auto buttons = sink.all<RawButton>();
    ASSERT_EQ(buttons.size(), 3U);
    EXPECT_EQ(buttons[0].code, static_cast<std::uint32_t>(BTN_LEFT));
    EXPECT_TRUE(buttons[0].pressed);
    EXPECT_FALSE(buttons[1].pressed);
    EXPECT_EQ(buttons[2].code, static_cast<std::uint32_t>(BTN_RIGHT));
    const auto motion = sink.all<RawMotion>();
    ASSERT_EQ(motion.size(), 1U);
    EXPECT_GT(motion[0].dx, 0.0);
    EXPECT_EQ(motion[0].dy, 0.0);
    EXPECT_TRUE(sink.all<RawKey>().empty()) << "mouse buttons are not keys";
}

TEST_F(EvdevInputSourceTest, KeyboardPluggedInLaterJoinsAndLeavesWithoutARestart) {
    const int mouse = FakeInputNodes::add(mouseDescriptor());
    ASSERT_NO_FATAL_FAILURE(install({mouse}));
    const int keyboard = FakeInputNodes::add(keyboardDescriptor());
    ASSERT_TRUE(source->addDevicePath(FakeInputNodes::devnode(keyboard)));
    ASSERT_TRUE(pumpUntil(*source, [&] { return devicesAdded() == 2; }));
    const InputDeviceId id = sink.all<RawDevice>().back().device;
    EXPECT_NE(id, sink.all<RawDevice>().front().device);
    FakeInputNodes::emitFrame(keyboard, {{EV_KEY, KEY_ENTER, 1}});
    ASSERT_TRUE(pumpUntil(*source, [&] { return !sink.all<RawKey>().empty(); }));
    EXPECT_EQ(sink.all<RawKey>()[0].device, id);

    FakeInputNodes::unplug(keyboard);
    ASSERT_TRUE(pumpUntil(*source, [&] { return !sink.all<RawDevice>().back().added; }));
    EXPECT_EQ(sink.all<RawDevice>().back().device, id);
    EXPECT_EQ(FakeInputNodes::openFiles(keyboard), 0);
    // The mouse is still heard.
    FakeInputNodes::emitFrame(mouse, {{EV_KEY, BTN_LEFT, 1}});
    ASSERT_TRUE(pumpUntil(*source, [&] { return !sink.all<RawButton>().empty(); }));
}

TEST_F(EvdevInputSourceTest, InactiveSessionClosesEveryNodeAndResumeReopensThem) {
    const int keyboard = FakeInputNodes::add(keyboardDescriptor());
    const int mouse = FakeInputNodes::add(mouseDescriptor());
    ASSERT_NO_FATAL_FAILURE(install({keyboard, mouse}));
    EXPECT_EQ(FakeInputNodes::openFiles(keyboard), 2); // libinput's and the repeat reader's
    source->requestSuspend();
    ASSERT_TRUE(pumpUntil(*source, [&] { return sink.all<RawDevice>().size() == 4; }));
    EXPECT_EQ(FakeInputNodes::openFiles(keyboard), 0);
    EXPECT_EQ(FakeInputNodes::openFiles(mouse), 0);

    source->requestResume();
    ASSERT_TRUE(pumpUntil(*source, [&] { return devicesAdded() == 4; }));
    FakeInputNodes::emitFrame(keyboard, {{EV_KEY, KEY_D, 1}});
    ASSERT_TRUE(pumpUntil(*source, [&] { return !sink.all<RawKey>().empty(); }));
    EXPECT_EQ(sink.all<RawKey>()[0].code, static_cast<std::uint32_t>(KEY_D));
}

TEST_F(EvdevInputSourceTest, OpensEveryNodeReadOnlyAndNeverGrabs) {
    const int keyboard = FakeInputNodes::add(keyboardDescriptor());
    const int pad = FakeInputNodes::add(touchpadDescriptor());
    ASSERT_NO_FATAL_FAILURE(install({keyboard, pad}));
    for (int device : {keyboard, pad}) {
        EXPECT_EQ(FakeInputNodes::lastOpenFlags(device) & O_ACCMODE, O_RDONLY);
        EXPECT_EQ(FakeInputNodes::grabAttempts(device), 0);
    }
    source->uninstall();
    EXPECT_EQ(FakeInputNodes::openFiles(keyboard), 0);
    EXPECT_EQ(FakeInputNodes::openFiles(pad), 0);
    source.reset();
}

TEST(EvdevInputSource, NothingReadableFailsSoAnotherSourceCanTakeOver) {
    RecordingSink sink;
    EvdevInputSourceOptions paths;
    paths.devicePaths = std::vector<std::string>{"/nonexistent/kivo/event0"};
    auto untagged = keyboardDescriptor();
    untagged.udevProperties.clear(); // udev did not tag it ID_INPUT: libinput lets it go
    const int ignored = FakeInputNodes::add(untagged);
    EvdevInputSourceOptions ignoredNode;
    ignoredNode.devicePaths = std::vector<std::string>{FakeInputNodes::devnode(ignored)};
    EvdevInputSourceOptions seat; // this machine's udev seat has no readable input device
    for (auto* options : {&paths, &ignoredNode, &seat}) {
        EvdevInputSource source(*options);
        const auto installed = source.install(sink);
        ASSERT_FALSE(installed);
        EXPECT_NE(installed.error().find("seat0"), std::string::npos) << installed.error();
        EXPECT_EQ(source.pollFd(), -1);
    }
    EXPECT_EQ(FakeInputNodes::openFiles(ignored), 0);
    EXPECT_TRUE(sink.events.empty());
}

} // namespace
} // namespace kivo::test
