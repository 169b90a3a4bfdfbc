// Guards the whole road from a device node to the controllers' callbacks: the evdev sources'
// conventions (libinput's scroll sign, kernel repeats, touchpad frames) must arrive through the
// detectors as the records the controllers expect (Mac sign, phases, key codes, swipes).

#include "DeviceFixtures.h"
#include "FakeInputNodes.h"
#include "TouchEvents.h"
#include "Waiting.h"
#include "core/input/GlobalInputDetector.h"
#include "core/input/MultitouchGestureDetector.h"
#include "core/input/RawInputConverter.h"
#include "platform/linux/evdev/EvdevContactFrameSource.h"
#include "platform/linux/evdev/EvdevInputSource.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

namespace kivo::test {
namespace {

using evdev::EvdevContactFrameSource;
using evdev::EvdevContactFrameSourceOptions;
using evdev::EvdevInputSource;
using evdev::EvdevInputSourceOptions;

struct Detector {
    explicit Detector(const std::vector<int>& devices) {
        EvdevInputSourceOptions options;
        options.sessionBus.reset();
        options.devicePaths.emplace();
        for (int device : devices) {
            options.devicePaths->push_back(FakeInputNodes::devnode(device));
        }
        source = std::make_unique<EvdevInputSource>(options);
        detector = std::make_unique<GlobalInputDetector>(*source, clock, log, "app.kivo.InputTap");
        detector->setHandlers([this](const ScrollEvent& e) { scrolls.put(e); },
                              [this](const InteractionEvent& e) { interactions.put(e); });
    }

    FakeClock clock;
    CapturingLog log;
    std::unique_ptr<EvdevInputSource> source;
    std::unique_ptr<GlobalInputDetector> detector;
    Mailbox<ScrollEvent> scrolls;
    Mailbox<InteractionEvent> interactions;
};

TEST(EvdevToDetector, KeysWithRepeatsAndModifiersReachTheInteractionCallback) {
    const int keyboard = FakeInputNodes::add(keyboardDescriptor());
    Detector d({keyboard});
    ASSERT_TRUE(d.detector->start());
    ASSERT_TRUE(FakeInputNodes::waitForOpenFiles(keyboard, 2)); // libinput's and the reader's
    for (int value : {1, 2, 2, 0}) {
        FakeInputNodes::emitFrame(keyboard, {{EV_KEY, KEY_SPACE, value}});
    }
    FakeInputNodes::emitFrame(keyboard, {{EV_KEY, KEY_LEFTSHIFT, 1}});
    FakeInputNodes::emitFrame(keyboard, {{EV_KEY, KEY_LEFTSHIFT, 0}});
    FakeInputNodes::emitFrame(keyboard, {{EV_KEY, KEY_ENTER, 1}});
    const auto events = d.interactions.waitFor(6);
    d.detector->stop();

    const InteractionEvent expected[] = {
        InteractionEvent::keyDown(KEY_SPACE, false), InteractionEvent::keyDown(KEY_SPACE, true),
        InteractionEvent::keyDown(KEY_SPACE, true),  InteractionEvent::keyUp(KEY_SPACE),
        InteractionEvent::specialKeyDown(),          InteractionEvent::keyDown(KEY_ENTER, false)};
    ASSERT_EQ(d.interactions.snapshot().size(), 6U);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(events[i], expected[i]) << "event " << i;
    }
    EXPECT_TRUE(d.log.contains("[Purlo] Input listener started on background thread."));
    EXPECT_TRUE(d.log.contains("[Purlo] Input listener stopped."));
    EXPECT_EQ(FakeInputNodes::openFiles(keyboard), 0);
}

TEST(EvdevToDetector, WheelAndTouchpadScrollArriveWithTheMacSignAndPhases) {
    const int mouse = FakeInputNodes::add(mouseDescriptor());
    const int pad = FakeInputNodes::add(touchpadDescriptor());
    Detector d({mouse, pad});
    ASSERT_TRUE(d.detector->start());
    ASSERT_TRUE(FakeInputNodes::waitForOpenFiles(pad, 1));
    // One notch away from the user: the Mac reports +1 line (content moves down).
    FakeInputNodes::emitFrame(mouse, {{EV_REL, REL_WHEEL_HI_RES, 120}, {EV_REL, REL_WHEEL, 1}});
    auto scrolls = d.scrolls.waitFor(1);
    ASSERT_EQ(scrolls.size(), 1U);
    EXPECT_EQ(scrolls[0].lineDelta, 1.0);
    EXPECT_FALSE(scrolls[0].isContinuous);
    EXPECT_EQ(scrolls[0].phase, scroll_phase::none);

    // Two fingers move towards the user: libinput scrolls down, the Mac reports negative.
    using namespace touch;
    twoFingerScrollTowardsTheUser(pad);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (d.scrolls.snapshot().back().phase != scroll_phase::ended &&
           std::chrono::steady_clock::now() < deadline) {
        d.scrolls.waitFor(d.scrolls.snapshot().size() + 1);
    }
    d.detector->stop();
    scrolls = d.scrolls.snapshot();
    ASSERT_GE(scrolls.size(), 4U);
    EXPECT_EQ(scrolls[1].phase, scroll_phase::began);
    for (std::size_t i = 1; i + 1 < scrolls.size(); ++i) {
        EXPECT_TRUE(scrolls[i].isContinuous);
        EXPECT_LT(scrolls[i].pixelDelta, 0.0) << "scroll " << i;
        if (i > 1) {
            EXPECT_EQ(scrolls[i].phase, scroll_phase::changed) << "scroll " << i;
        }
    }
    EXPECT_EQ(scrolls.back().phase, scroll_phase::ended);
}

TEST(EvdevToDetector, ClicksReachTheInteractionCallback) {
    const int mouse = FakeInputNodes::add(mouseDescriptor());
    Detector d({mouse});
    ASSERT_TRUE(d.detector->start());
    ASSERT_TRUE(FakeInputNodes::waitForOpenFiles(mouse, 1));
    FakeInputNodes::emitFrame(mouse, {{EV_KEY, BTN_LEFT, 1}});
    FakeInputNodes::emitFrame(mouse, {{EV_REL, REL_X, 12}});
    FakeInputNodes::emitFrame(mouse, {{EV_KEY, BTN_LEFT, 0}});
    FakeInputNodes::emitFrame(mouse, {{EV_KEY, BTN_RIGHT, 1}});
    const auto events = d.interactions.waitFor(4);
    d.detector->stop();
    ASSERT_EQ(events.size(), 4U);
    EXPECT_EQ(events[0], InteractionEvent::leftMouseDown(1));
    EXPECT_EQ(events[1].kind, InteractionEvent::Kind::mouseDragged);
    EXPECT_GT(events[1].dx, 0.0);
    // evdev reports only relative motion: the pointer's place starts in the middle of the
    // desktop and follows the drag to the right.
    EXPECT_EQ(events[2].kind, InteractionEvent::Kind::leftMouseUp);
    EXPECT_DOUBLE_EQ(events[2].screenX,
                     0.5 + events[1].dx / RawInputConverter::kAssumedScreenWidth);
    EXPECT_EQ(events[3].kind, InteractionEvent::Kind::rightMouseDown);
    EXPECT_EQ(events[3].screenX, events[2].screenX);
}

TEST(EvdevToGestureDetector, ThreeFingerSwipeOnTheTouchpadIsReported) {
    const int pad = FakeInputNodes::add(touchpadDescriptor());
    EvdevContactFrameSourceOptions options;
    options.sessionBus.reset();
    options.devicePaths = std::vector<std::string>{FakeInputNodes::devnode(pad)};
    EvdevContactFrameSource source(options);
    FakeClock clock;
    CapturingLog log;
    MultitouchGestureDetector detector(source, clock, log);
    Mailbox<GestureDirection> swipes;
    detector.onGesture = [&](GestureDirection direction) { swipes.put(direction); };
    ASSERT_TRUE(detector.start());
    EXPECT_TRUE(log.contains("[Purlo] Touchpad gesture detector started (devices=1)."));

    // Three fingers move 0.10 of the width to the right (300 of 3000 units), then lift.
    using namespace touch;
    FakeInputNodes::emitFrame(pad, join({down(0, 1, 900, 1000), down(1, 2, 1200, 1000),
                                         down(2, 3, 1500, 1000), tool(3)}));
    for (int step = 1; step <= 5; ++step) {
        const int dx = 60 * step;
        FakeInputNodes::emitFrame(pad, join({move(0, 900 + dx, 1000), move(1, 1200 + dx, 1000),
                                             move(2, 1500 + dx, 1000)}));
    }
    FakeInputNodes::emitFrame(pad, join({up(0), up(1), up(2), tool(0)}));
    const auto seen = swipes.waitFor(1);
    detector.stop();
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0], GestureDirection::right);
    EXPECT_EQ(FakeInputNodes::openFiles(pad), 0);
}

} // namespace
} // namespace kivo::test
