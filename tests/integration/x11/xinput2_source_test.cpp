// Guards the X11 source end to end against a real X server: XTest keys, buttons, wheel notches
// and a left-button drag must reach the detector's callbacks (and the interaction controller)
// converted exactly once each, and a lost server must not take the process down.

#include "XTestInjector.h"
#include "XvfbServer.h"
#include "core/feedback/InteractionController.h"
#include "core/input/GlobalInputDetector.h"
#include "platform/linux/x11/XInput2Source.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace kivo {
namespace {

class SteadyClock final : public Clock {
public:
    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

// Collects what the detector delivers; the test blocks until a given number has arrived.
class Delivered {
public:
    void add(const InteractionEvent& e) {
        std::lock_guard guard(lock_);
        interactions_.push_back(e);
        changed_.notify_all();
    }
    void add(const ScrollEvent& e) {
        std::lock_guard guard(lock_);
        scrolls_.push_back(e);
        changed_.notify_all();
    }
    std::vector<InteractionEvent> waitInteractions(std::size_t count) {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return interactions_.size() >= count; });
        return interactions_;
    }
    std::vector<ScrollEvent> waitScrolls(std::size_t count) {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return scrolls_.size() >= count; });
        return scrolls_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<InteractionEvent> interactions_;
    std::vector<ScrollEvent> scrolls_;
};

using test::XTestInjector;

class XInput2SourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        ASSERT_TRUE(inject.connected());
        detector.setHandlers([this](const ScrollEvent& e) { delivered.add(e); },
                             [this](const InteractionEvent& e) {
                                 controller.handle(e);
                                 delivered.add(e);
                             });
    }
    void TearDown() override { detector.stop(); }
    void key(unsigned evdevCode, bool down) { inject.key(evdevCode, down); }
    void button(unsigned number, bool down) { inject.button(number, down); }
    void click(unsigned number) { inject.click(number); }

    test::XvfbServer server;
    XTestInjector inject{server.display()};
    SteadyClock clock;
    test::CapturingLog log;
    test::RecordingSoundPlayer player;
    test::RecordingHapticPerformer performer;
    test::ManualMainQueue mainQueue{clock};
    HapticEngine haptics{clock, mainQueue, performer};
    SettingsSnapshot settings;
    Random random{7};
    InteractionController controller{player, haptics, settings, random};
    XInput2Source source{server.display()};
    GlobalInputDetector detector{source, clock, log, "io.kivo.Kivo.InputTap"};
    Delivered delivered;
};

TEST_F(XInput2SourceTest, KeysArriveAsEvdevCodesAndModifiersAsSpecialKeys) {
    ASSERT_TRUE(detector.start()) << log.lines().front();
    key(57, true); // Space
    key(57, false);
    key(28, true); // Enter
    key(28, false);
    key(42, true); // Shift: a press, its release gives nothing (a typing key's gives its keyUp)
    key(42, false);
    key(14, true); // Backspace
    key(14, false);
    const std::vector<InteractionEvent> expected = {
        InteractionEvent::keyDown(57, false), InteractionEvent::keyUp(57),
        InteractionEvent::keyDown(28, false), InteractionEvent::keyUp(28),
        InteractionEvent::specialKeyDown(),   InteractionEvent::keyDown(14, false),
        InteractionEvent::keyUp(14),
    };
    EXPECT_EQ(delivered.waitInteractions(7), expected);
    // The controller behind the callback played a key sound for each of them.
    std::size_t keySounds = 0;
    for (const auto& call : player.calls()) {
        keySounds += call.category == SoundCategory::typing ? 1 : 0;
    }
    EXPECT_EQ(keySounds, 4U); // releases sound only where a pack has release sounds
}

TEST_F(XInput2SourceTest, AKeyHeldDownRepeatsAtTheServerRate) {
    inject.setAutoRepeat(30, 20);
    ASSERT_TRUE(detector.start());
    key(30, true); // A, held until two repeats have arrived
    const std::vector<InteractionEvent> got = delivered.waitInteractions(3);
    key(30, false);
    EXPECT_EQ(got[0], InteractionEvent::keyDown(30, false));
    EXPECT_EQ(got[1], InteractionEvent::keyDown(30, true));
    EXPECT_EQ(got[2], InteractionEvent::keyDown(30, true));
}

TEST_F(XInput2SourceTest, ButtonsGiveClicksWithTheirCountAndOtherButtonsOnlyPresses) {
    ASSERT_TRUE(detector.start());
    click(1);
    click(1); // within the double-click time at the same place
    click(3);
    click(2);
    click(8);
    const std::vector<InteractionEvent> expected = {
        InteractionEvent::leftMouseDown(1), InteractionEvent::leftMouseUp(),
        InteractionEvent::leftMouseDown(2), InteractionEvent::leftMouseUp(),
        InteractionEvent::rightMouseDown(), InteractionEvent::otherMouseDown(),
        InteractionEvent::otherMouseDown(),
    };
    EXPECT_EQ(delivered.waitInteractions(expected.size()), expected);
}

TEST_F(XInput2SourceTest, WheelNotchesBecomeOneLineEachWithTheMacSign) {
    ASSERT_TRUE(detector.start());
    click(4); // up
    click(5); // down
    click(7); // right
    const std::vector<ScrollEvent> got = delivered.waitScrolls(3);
    ASSERT_EQ(got.size(), 3U);
    EXPECT_DOUBLE_EQ(got[0].lineDelta, 1.0);
    EXPECT_DOUBLE_EQ(got[1].lineDelta, -1.0);
    EXPECT_DOUBLE_EQ(got[2].lineDelta, -1.0);
    for (const ScrollEvent& e : got) {
        EXPECT_FALSE(e.isContinuous);
        EXPECT_EQ(e.phase, 0);
    }
}

TEST_F(XInput2SourceTest, LeftButtonDragReportsMovementOnlyWhileHeld) {
    ASSERT_TRUE(detector.start());
    inject.move(5, 5); // no button: not read
    button(1, true);
    delivered.waitInteractions(1); // the source now reads motion
    for (int i = 0; i < 3; ++i) {
        inject.move(10, 0);
    }
    button(1, false);
    inject.move(5, 5);
    click(3); // a marker: everything before it has been delivered
    std::vector<InteractionEvent> got = delivered.waitInteractions(1);
    for (std::size_t n = 2; got.back().kind != InteractionEvent::Kind::rightMouseDown; ++n) {
        got = delivered.waitInteractions(n);
    }
    ASSERT_GE(got.size(), 3U);
    // Button events carry the pointer's place from the server: Xvfb starts it in the middle of
    // its 1024-pixel screen, and it moved 5 pixels right before the press.
    EXPECT_EQ(got.front().kind, InteractionEvent::Kind::leftMouseDown);
    EXPECT_EQ(got.front().clickState, 1);
    EXPECT_DOUBLE_EQ(got.front().screenX, 517.0 / 1024.0);
    EXPECT_EQ(got[got.size() - 2].kind, InteractionEvent::Kind::leftMouseUp);
    EXPECT_GT(got[got.size() - 2].screenX, got.front().screenX); // dragged to the right
    double dx = 0.0;
    double dy = 0.0;
    for (std::size_t i = 1; i + 2 < got.size(); ++i) {
        ASSERT_EQ(got[i].kind, InteractionEvent::Kind::mouseDragged);
        dx += got[i].dx;
        dy += got[i].dy;
    }
    EXPECT_GT(dx, 0.0);
    EXPECT_DOUBLE_EQ(dy, 0.0);
    EXPECT_EQ(controller.dragState(), DragState::idle);
}

TEST_F(XInput2SourceTest, WithoutAServerStartFailsWithTheFailureLine) {
    XInput2Source nowhere{":9999999"};
    GlobalInputDetector lonely{nowhere, clock, log, "io.kivo.Kivo.InputTap"};
    EXPECT_FALSE(lonely.start());
    EXPECT_TRUE(log.contains(
        "[Purlo] Failed to start the input listener (no read access to the input devices?)."));
    EXPECT_FALSE(XInput2Source::serverAvailable(":9999999"));
    EXPECT_TRUE(XInput2Source::serverAvailable(server.display()));
}

class NullSink final : public InputSink {
public:
    void onScroll(const RawScroll&) override {}
    void onKey(const RawKey&) override {}
    void onButton(const RawButton&) override {}
    void onMotion(const RawMotion&) override {}
    void onDevice(const RawDevice&) override {}
};

TEST_F(XInput2SourceTest, LosingTheServerEndsTheSourceWithoutEndingTheProcess) {
    NullSink sink;
    XInput2Source direct{server.display()};
    const auto installed = direct.install(sink);
    ASSERT_TRUE(installed) << installed.error();
    inject.disconnect();
    server.stop();
    EXPECT_FALSE(direct.dispatch()); // Xlib's default would have exited the process here
    direct.uninstall();
}

} // namespace
} // namespace kivo
