// Guards the touchpad frame reader against miscounted fingers, a wrong first contact, unflipped
// or unnormalised positions, palms taken for fingers, a stale view after SYN_DROPPED, and
// devices that come and go without the reader noticing.

#include "DeviceFixtures.h"
#include "FakeInputNodes.h"
#include "TouchEvents.h"
#include "Waiting.h"
#include "platform/linux/evdev/EvdevContactFrameSource.h"

#include <fcntl.h>
#include <gtest/gtest.h>

namespace kivo::test {
namespace {

using evdev::EvdevContactFrameSource;
using evdev::EvdevContactFrameSourceOptions;

struct Started {
    std::unique_ptr<EvdevContactFrameSource> source;
    std::shared_ptr<Mailbox<ContactFrame>> frames = std::make_shared<Mailbox<ContactFrame>>();
    std::optional<std::size_t> count;
};

Started start(const std::vector<int>& devices) {
    EvdevContactFrameSourceOptions options;
    options.sessionBus.reset(); // the session is followed in session_monitor_test
    options.devicePaths.emplace();
    for (int device : devices) {
        options.devicePaths->push_back(FakeInputNodes::devnode(device));
    }
    Started s;
    s.source = std::make_unique<EvdevContactFrameSource>(options);
    EXPECT_EQ(s.source->open(), ContactFrameSource::Availability::available);
    auto frames = s.frames;
    s.count = s.source->startDevices([frames](const ContactFrame& f) { frames->put(f); });
    return s;
}

// Device units of the 3000 x 2000 fixture for a normalised position (y grows upwards).
int px(double x) {
    return static_cast<int>(x * 3000.0);
}
int py(double y) {
    return static_cast<int>((1.0 - y) * 2000.0);
}

TEST(EvdevContactFrameSource, ThreeFingersAreCountedAndTheEarliestContactFollowed) {
    const int pad = FakeInputNodes::add(touchpadDescriptor());
    auto s = start({pad});
    ASSERT_EQ(s.count, 1U);
    using namespace touch;
    // Slot 2 goes down first, so it stays the first contact while slots 0 and 1 join.
    FakeInputNodes::emitFrame(pad, join({down(2, 10, px(0.40), py(0.50)), tool(1)}));
    FakeInputNodes::emitFrame(pad, join({down(0, 11, px(0.10), py(0.10)), tool(2)}));
    FakeInputNodes::emitFrame(pad, join({down(1, 12, px(0.90), py(0.90)), tool(3)}));
    for (int i = 1; i <= 5; ++i) {
        const double x = 0.40 + 0.02 * i;
        FakeInputNodes::emitFrame(pad,
                                  join({move(0, px(0.10 + 0.02 * i), py(0.10)),
                                        move(2, px(x), py(0.50)), move(1, px(0.90), py(0.90))}));
    }
    FakeInputNodes::emitFrame(pad, join({up(0), up(1), up(2), tool(0)}));

    const auto frames = s.frames->waitFor(9);
    ASSERT_EQ(frames.size(), 9U);
    const int counts[] = {1, 2, 3, 3, 3, 3, 3, 3, 0};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].contactCount, counts[i]) << "frame " << i;
    }
    for (std::size_t i = 0; i < 8; ++i) {
        ASSERT_TRUE(frames[i].hasContact) << "frame " << i;
        EXPECT_NEAR(frames[i].y, 0.50F, 1e-3F) << "frame " << i;
    }
    EXPECT_NEAR(frames[0].x, 0.40F, 1e-3F);
    EXPECT_NEAR(frames[2].x, 0.40F, 1e-3F);
    EXPECT_NEAR(frames[7].x, 0.50F, 1e-3F);
    EXPECT_FALSE(frames[8].hasContact);
    EXPECT_GT(frames[3].timestamp, 0.0);
}

TEST(EvdevContactFrameSource, PositionsAreNormalisedWithYGrowingUpwards) {
    const int pad = FakeInputNodes::add(touchpadDescriptor());
    auto s = start({pad});
    using namespace touch;
    // Device top-left corner (0, 0) is the surface's top: normalised y 1.
    FakeInputNodes::emitFrame(pad, join({down(0, 1, 0, 0), tool(1)}));
    FakeInputNodes::emitFrame(pad, move(0, 3000, 2000));
    FakeInputNodes::emitFrame(pad, move(0, 750, 500));
    const auto frames = s.frames->waitFor(3);
    ASSERT_EQ(frames.size(), 3U);
    EXPECT_FLOAT_EQ(frames[0].x, 0.0F);
    EXPECT_FLOAT_EQ(frames[0].y, 1.0F);
    EXPECT_FLOAT_EQ(frames[1].x, 1.0F);
    EXPECT_FLOAT_EQ(frames[1].y, 0.0F);
    EXPECT_FLOAT_EQ(frames[2].x, 0.25F);
    EXPECT_FLOAT_EQ(frames[2].y, 0.75F);
}

TEST(EvdevContactFrameSource, FingerCountKeyWinsOverFewerSlots) {
    // A two-slot pad reports the third finger only through BTN_TOOL_TRIPLETAP.
    const int pad = FakeInputNodes::add(touchpadDescriptor(2));
    auto s = start({pad});
    using namespace touch;
    FakeInputNodes::emitFrame(
        pad, join({down(0, 1, px(0.3), py(0.3)), down(1, 2, px(0.6), py(0.3)), tool(3)}));
    FakeInputNodes::emitFrame(pad, join({up(1), tool(1)}));
    const auto frames = s.frames->waitFor(2);
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_EQ(frames[0].contactCount, 3);
    EXPECT_EQ(frames[1].contactCount, 1);
}

TEST(EvdevContactFrameSource, PalmsAreNeitherCountedNorFirst) {
    const int pad = FakeInputNodes::add(touchpadDescriptor());
    auto s = start({pad});
    using namespace touch;
    // The palm lands first; the kernel's finger-count key counts it as a finger.
    FakeInputNodes::emitFrame(pad, join({down(0, 1, px(0.9), py(0.1), MT_TOOL_PALM), tool(1)}));
    FakeInputNodes::emitFrame(pad, join({down(1, 2, px(0.2), py(0.6)), tool(2)}));
    // The palm-only frame counts nothing and is not even delivered.
    const auto frames = s.frames->waitFor(1);
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0].contactCount, 1);
    ASSERT_TRUE(frames[0].hasContact);
    EXPECT_NEAR(frames[0].x, 0.2F, 1e-3F);
}

TEST(EvdevContactFrameSource, ResynchronisesAfterDroppedEvents) {
    const int pad = FakeInputNodes::add(touchpadDescriptor());
    auto s = start({pad});
    using namespace touch;
    FakeInputNodes::emitFrame(pad, join({down(0, 1, px(0.1), py(0.5)), down(1, 2, px(0.2), py(0.5)),
                                         down(2, 3, px(0.3), py(0.5)), tool(3)}));
    ASSERT_EQ(s.frames->waitFor(1).size(), 1U);
    // Lost in an overflow: the first finger lifts and the second one moves. libevdev rebuilds
    // the state in two frames: the ended contact first, then the moved one.
    FakeInputNodes::emitDropped(pad, join({up(0), move(1, px(0.7), py(0.25)), tool(2)}));
    const auto frames = s.frames->waitFor(3);
    ASSERT_EQ(frames.size(), 3U);
    EXPECT_EQ(frames[1].contactCount, 2);
    const auto& synced = frames[2];
    EXPECT_EQ(synced.contactCount, 2);
    ASSERT_TRUE(synced.hasContact);
    EXPECT_NEAR(synced.x, 0.7F, 1e-3F); // slot 1 is now the earliest contact still down
    EXPECT_NEAR(synced.y, 0.25F, 1e-3F);
    // Reading goes on normally afterwards.
    FakeInputNodes::emitFrame(pad, join({up(1), up(2), tool(0)}));
    const auto after = s.frames->waitFor(4);
    ASSERT_EQ(after.size(), 4U);
    EXPECT_EQ(after[3].contactCount, 0);
}

TEST(EvdevContactFrameSource, OpensReadOnlyNeverGrabsAndSkipsNonTouchpads) {
    const int pad = FakeInputNodes::add(touchpadDescriptor());
    const int keyboard = FakeInputNodes::add(keyboardDescriptor());
    auto s = start({pad, keyboard});
    EXPECT_EQ(s.count, 1U);
    EXPECT_EQ(s.source->deviceCount(), 1U);
    EXPECT_EQ(FakeInputNodes::lastOpenFlags(pad) & O_ACCMODE, O_RDONLY);
    EXPECT_EQ(FakeInputNodes::grabAttempts(pad), 0);
    EXPECT_EQ(FakeInputNodes::openFiles(keyboard), 0);
    s.source->stopDevices();
    EXPECT_EQ(FakeInputNodes::openFiles(pad), 0);
    EXPECT_EQ(s.source->deviceCount(), 0U);
}

TEST(EvdevContactFrameSource, UnreadableNodeCountsNoDevice) {
    auto s = start({});
    EXPECT_EQ(s.count, 0U);
    EvdevContactFrameSourceOptions options;
    options.sessionBus.reset();
    options.devicePaths = std::vector<std::string>{"/nonexistent/kivo/event0"};
    EvdevContactFrameSource missing(options);
    EXPECT_EQ(missing.startDevices([](const ContactFrame&) {}), 0U);
}

TEST(EvdevContactFrameSource, UnplugUnderTheFingersEndsTheContactsAndLaterPadsJoin) {
    const int first = FakeInputNodes::add(touchpadDescriptor());
    auto s = start({first});
    using namespace touch;
    FakeInputNodes::emitFrame(first,
                              join({down(0, 1, px(0.1), py(0.5)), down(1, 2, px(0.2), py(0.5)),
                                    down(2, 3, px(0.3), py(0.5)), tool(3)}));
    ASSERT_EQ(s.frames->waitFor(1).size(), 1U);
    FakeInputNodes::unplug(first);
    auto frames = s.frames->waitFor(2);
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_EQ(frames[1].contactCount, 0);
    ASSERT_TRUE(FakeInputNodes::waitForOpenFiles(first, 0));
    EXPECT_EQ(s.source->deviceCount(), 0U);

    // A pad plugged in with a finger already resting on it: the reader starts from the
    // device's state, and the finger's next movement is its first frame.
    const int second = FakeInputNodes::add(touchpadDescriptor());
    FakeInputNodes::emitFrame(second, join({down(0, 7, px(0.5), py(0.5)), tool(1)}));
    s.source->addDevicePath(FakeInputNodes::devnode(second));
    ASSERT_TRUE(FakeInputNodes::waitForOpenFiles(second, 1));
    FakeInputNodes::emitFrame(second, move(0, px(0.6), py(0.5)));
    frames = s.frames->waitFor(3);
    ASSERT_EQ(frames.size(), 3U);
    EXPECT_EQ(frames[2].contactCount, 1);
    EXPECT_NEAR(frames[2].x, 0.6F, 1e-3F);
    EXPECT_EQ(s.source->deviceCount(), 1U);
}

TEST(EvdevContactFrameSource, StopReturnsOnlyWhenNoFrameFollows) {
    const int pad = FakeInputNodes::add(touchpadDescriptor());
    auto s = start({pad});
    using namespace touch;
    FakeInputNodes::emitFrame(pad, join({down(0, 1, px(0.5), py(0.5)), tool(1)}));
    ASSERT_EQ(s.frames->waitFor(1).size(), 1U);
    s.source->stopDevices();
    const auto before = s.frames->snapshot().size();
    ASSERT_EQ(FakeInputNodes::openFiles(pad), 0); // nothing left that could read a frame
    EXPECT_EQ(s.frames->snapshot().size(), before);
    // A restart enumerates afresh and delivers again.
    auto frames = s.frames;
    EXPECT_EQ(s.source->startDevices([frames](const ContactFrame& f) { frames->put(f); }), 1U);
    FakeInputNodes::emitFrame(pad, move(0, px(0.6), py(0.5)));
    EXPECT_EQ(s.frames->waitFor(before + 1).size(), before + 1);
}

} // namespace
} // namespace kivo::test
