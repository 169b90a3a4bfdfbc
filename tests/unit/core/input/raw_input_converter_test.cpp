// Guards the conversion of raw device events into the controllers' records: axis choice, signs,
// scroll phases, the modifier flag rule, media keys, click counting and drags.

#include "core/input/RawInputConverter.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace kivo {
namespace {

constexpr std::uint32_t kLeftShift = 42;
constexpr std::uint32_t kRightShift = 54;
constexpr std::uint32_t kCapsLock = 58;
constexpr std::uint32_t kLeftCtrl = 29;
constexpr std::uint32_t kVolumeUp = 115;
constexpr std::uint32_t kSpace = 57;
constexpr std::uint32_t kBtnLeft = 0x110;
constexpr std::uint32_t kBtnRight = 0x111;
constexpr std::uint32_t kBtnMiddle = 0x112;
constexpr std::uint32_t kBtnSide = 0x113;
constexpr std::uint32_t kBtnTouch = 0x14a;

class ConverterTest : public ::testing::Test {
protected:
    test::FakeClock clock;
    std::vector<ScrollEvent> scrolls;
    std::vector<InteractionEvent> interactions;
    ScrollCallback onScroll = [this](const ScrollEvent& e) { scrolls.push_back(e); };
    InteractionCallback onInteraction = [this](const InteractionEvent& e) {
        interactions.push_back(e);
    };
    RawInputConverter converter{clock, onScroll, onInteraction};

    void key(std::uint32_t code, int value, InputDeviceId device = 1) {
        converter.onKey({device, code, value});
    }
    void button(std::uint32_t code, bool pressed, InputDeviceId device = 2) {
        converter.onButton({device, code, pressed});
    }
    RawScroll finger(double vertical, double horizontal, bool stop = false) {
        return {3, ScrollSourceKind::finger, vertical, horizontal, 0.0, 0.0, stop};
    }
};

TEST_F(ConverterTest, DominantAxisPrefersAxisOneOnTiesAndChoosesLinesAndPointsApart) {
    struct Case {
        double v120Vertical, v120Horizontal, vertical, horizontal;
        double lineDelta, pixelDelta;
    };
    // Device values are positive for down / right; the records are positive for up / left.
    const Case cases[] = {
        {0, 360, 0, 45, -3, -45},    // axis 1 lines 0, axis 2 lines -3
        {-240, 240, -30, 30, 2, 30}, // 2 vs -2: axis 1 wins the tie
        {-120, 0, 4, -40, 1, 40},    // lines from axis 1, points from axis 2
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        scrolls.clear();
        converter.onScroll({1, ScrollSourceKind::wheel, c.vertical, c.horizontal, c.v120Vertical,
                            c.v120Horizontal, false});
        ASSERT_EQ(scrolls.size(), 1U);
        EXPECT_DOUBLE_EQ(scrolls[0].pixelDelta, c.pixelDelta) << c.vertical << "," << c.horizontal;
        EXPECT_DOUBLE_EQ(scrolls[0].lineDelta, c.lineDelta);
        EXPECT_FALSE(scrolls[0].isContinuous);
        EXPECT_EQ(scrolls[0].phase, scroll_phase::none);
        EXPECT_DOUBLE_EQ(scrolls[0].timestamp, clock.now());
    }
}

TEST_F(ConverterTest, HighResolutionWheelGivesFractionalLines) {
    converter.onScroll({1, ScrollSourceKind::wheel, 3.75, 0, 30, 0, false});
    ASSERT_EQ(scrolls.size(), 1U);
    EXPECT_DOUBLE_EQ(scrolls[0].lineDelta, -0.25);
}

TEST_F(ConverterTest, FingerScrollBeginsChangesAndEndsOnTheStopEvent) {
    converter.onScroll(finger(0, 0));       // nothing moved yet: no event
    converter.onScroll(finger(-5, 1));      // began
    converter.onScroll(finger(-7, 0));      // changed
    converter.onScroll(finger(0, 0, true)); // ended
    converter.onScroll(finger(0, 0, true)); // the other axis' stop: nothing more ended
    converter.onScroll(finger(2, 0));       // a new sequence begins
    ASSERT_EQ(scrolls.size(), 4U);
    EXPECT_EQ(scrolls[0].phase, scroll_phase::began);
    EXPECT_DOUBLE_EQ(scrolls[0].pixelDelta, 5.0);
    EXPECT_DOUBLE_EQ(scrolls[0].lineDelta, 0.0);
    EXPECT_TRUE(scrolls[0].isContinuous);
    EXPECT_EQ(scrolls[1].phase, scroll_phase::changed);
    EXPECT_EQ(scrolls[2].phase, scroll_phase::ended);
    EXPECT_DOUBLE_EQ(scrolls[2].pixelDelta, 0.0);
    EXPECT_EQ(scrolls[3].phase, scroll_phase::began);
    EXPECT_DOUBLE_EQ(scrolls[3].pixelDelta, -2.0);
}

TEST_F(ConverterTest, ScrollSequencesArePerDeviceAndARemovedDeviceStartsAfresh) {
    converter.onScroll(finger(-5, 0));
    RawScroll other = finger(-1, 0);
    other.device = 9;
    converter.onScroll(other);
    converter.onDevice({3, false});
    converter.onDevice({3, true});
    converter.onScroll(finger(-5, 0));
    ASSERT_EQ(scrolls.size(), 3U);
    EXPECT_EQ(scrolls[0].phase, scroll_phase::began);
    EXPECT_EQ(scrolls[1].phase, scroll_phase::began);
    EXPECT_EQ(scrolls[2].phase, scroll_phase::began);
}

TEST_F(ConverterTest, ShiftPressCountsAndItsReleaseDoesNot) {
    key(kLeftShift, 1);
    key(kLeftShift, 2); // held: the kernel repeats it
    key(kLeftShift, 0);
    ASSERT_EQ(interactions.size(), 1U);
    EXPECT_EQ(interactions[0], InteractionEvent::specialKeyDown());
    EXPECT_EQ(converter.modifierFlags(), 0U);
}

TEST_F(ConverterTest, ReleasingOneOfTwoHeldShiftsCountsAsAPress) {
    key(kLeftShift, 1);
    key(kRightShift, 1);
    key(kLeftShift, 0); // right Shift still holds the flag
    key(kRightShift, 0);
    EXPECT_EQ(interactions.size(), 3U);
}

TEST_F(ConverterTest, ShiftOnOneKeyboardAndControlOnAnotherKeepTheirOwnFlags) {
    key(kLeftShift, 1, 1);
    key(kLeftCtrl, 1, 2);
    EXPECT_EQ(converter.modifierFlags(), modifier_flag::shift | modifier_flag::control);
    converter.onDevice({1, false}); // unplugged with Shift down: its release never comes
    EXPECT_EQ(converter.modifierFlags(), modifier_flag::control);
    key(kLeftCtrl, 0, 2);
    EXPECT_EQ(interactions.size(), 2U);
}

TEST_F(ConverterTest, EveryCapsLockPressCountsOnce) {
    for (int round = 0; round < 2; ++round) {
        key(kCapsLock, 1);
        key(kCapsLock, 0);
    }
    EXPECT_EQ(interactions.size(), 2U);
}

TEST_F(ConverterTest, MediaKeyPressCountsAndItsReleaseDoesNot) {
    key(kVolumeUp, 1);
    key(kVolumeUp, 0);
    ASSERT_EQ(interactions.size(), 1U);
    EXPECT_EQ(interactions[0], InteractionEvent::specialKeyDown());
}

TEST_F(ConverterTest, KeysGiveMacCodesWithTheRepeatFlagAndNothingOnRelease) {
    key(kSpace, 1);
    key(kSpace, 2);
    key(kSpace, 0);
    key(0x2ff + 1, 1); // beyond the key range: ignored
    ASSERT_EQ(interactions.size(), 2U);
    EXPECT_EQ(interactions[0], InteractionEvent::keyDown(49, false));
    EXPECT_EQ(interactions[1], InteractionEvent::keyDown(49, true));
}

// `event` as the converter stamps a button event after the pointer moved `dx` pixels from the
// middle of the assumed desktop.
InteractionEvent movedBy(InteractionEvent event, double dx) {
    event.screenX = 0.5 + dx / RawInputConverter::kAssumedScreenWidth;
    return event;
}

TEST_F(ConverterTest, DoubleClickCountsUpAndSlowOrDistantPressesStartAgain) {
    button(kBtnLeft, true);
    button(kBtnLeft, false);
    clock.advance(0.3);
    button(kBtnLeft, true);
    button(kBtnLeft, false);
    clock.advance(0.41); // too slow
    button(kBtnLeft, true);
    button(kBtnLeft, false);
    clock.advance(0.1);
    converter.onMotion({2, 6.0, 0.0}); // too far
    button(kBtnLeft, true);
    const std::vector<InteractionEvent> expected = {
        InteractionEvent::leftMouseDown(1),
        InteractionEvent::leftMouseUp(),
        InteractionEvent::leftMouseDown(2),
        InteractionEvent::leftMouseUp(),
        InteractionEvent::leftMouseDown(1),
        InteractionEvent::leftMouseUp(),
        movedBy(InteractionEvent::leftMouseDown(1), 6.0),
    };
    EXPECT_EQ(interactions, expected);
}

TEST_F(ConverterTest, ADifferentButtonBreaksTheClickCount) {
    button(kBtnLeft, true);
    button(kBtnLeft, false);
    button(kBtnRight, true);
    button(kBtnRight, false);
    button(kBtnLeft, true);
    ASSERT_EQ(interactions.size(), 4U);
    EXPECT_EQ(interactions[3], InteractionEvent::leftMouseDown(1));
}

TEST_F(ConverterTest, RightButtonDragGivesOnlyTheRightPress) {
    button(kBtnRight, true);
    converter.onMotion({2, 5.0, 3.0});
    converter.onMotion({2, 5.0, 3.0});
    button(kBtnRight, false);
    EXPECT_EQ(interactions, std::vector<InteractionEvent>{InteractionEvent::rightMouseDown()});
}

TEST_F(ConverterTest, LeftDragReportsMovementUntilRelease) {
    converter.onMotion({2, 1.0, 1.0}); // no button: no drag
    button(kBtnLeft, true);
    converter.onMotion({2, 4.0, -2.5});
    button(kBtnLeft, false);
    converter.onMotion({2, 4.0, 0.0});
    const std::vector<InteractionEvent> expected = {
        movedBy(InteractionEvent::leftMouseDown(1), 1.0),
        InteractionEvent::mouseDragged(4.0, -2.5),
        movedBy(InteractionEvent::leftMouseUp(), 5.0),
    };
    EXPECT_EQ(interactions, expected);
}

TEST_F(ConverterTest, OtherMouseButtonsArePressesOnlyAndNonMouseButtonsAreIgnored) {
    button(kBtnMiddle, true);
    button(kBtnMiddle, false);
    button(kBtnSide, true);
    button(kBtnTouch, true); // a touchpad's touch bit is not a mouse button
    const std::vector<InteractionEvent> expected = {InteractionEvent::otherMouseDown(),
                                                    InteractionEvent::otherMouseDown()};
    EXPECT_EQ(interactions, expected);
}

TEST_F(ConverterTest, MissingCallbacksDropEventsButKeepState) {
    // The converter holds its callbacks by reference: events arriving while they are empty are
    // dropped, yet what they changed (modifiers, a scroll sequence, a click count) carries on
    // into the events delivered once the callbacks are set.
    ScrollCallback scrollTo;
    InteractionCallback interactTo;
    RawInputConverter bare(clock, scrollTo, interactTo);
    bare.onScroll(finger(-5, 0)); // begins a sequence nobody hears
    bare.onKey({1, kLeftShift, 1});
    bare.onButton({2, kBtnLeft, true});
    bare.onButton({2, kBtnLeft, false});
    EXPECT_EQ(bare.modifierFlags(), modifier_flag::shift);

    std::vector<ScrollEvent> heardScrolls;
    std::vector<InteractionEvent> heard;
    scrollTo = [&](const ScrollEvent& e) { heardScrolls.push_back(e); };
    interactTo = [&](const InteractionEvent& e) { heard.push_back(e); };
    clock.advance(0.1);
    bare.onScroll(finger(-3, 0));
    bare.onButton({2, kBtnLeft, true});
    ASSERT_EQ(heardScrolls.size(), 1U);
    EXPECT_EQ(heardScrolls[0].phase, scroll_phase::changed); // the dropped event began it
    EXPECT_EQ(heard, std::vector<InteractionEvent>{InteractionEvent::leftMouseDown(2)});
}

TEST_F(ConverterTest, RelativeMotionIsScaledByTheDesktopsWidthUntilAnAbsoluteReportCame) {
    converter.setDesktopWidth(3840.0);
    converter.setDesktopWidth(-1.0); // ignored
    converter.setDesktopWidth(std::nan(""));
    converter.onMotion({2, 384.0, 0.0});
    button(kBtnRight, true);
    converter.onPointerPosition({1000.0, 2000.0});
    converter.onMotion({2, 200.0, 0.0}); // now in the reported desktop's pixels
    button(kBtnRight, true);
    ASSERT_EQ(interactions.size(), 2U);
    EXPECT_DOUBLE_EQ(interactions[0].screenX, 0.6);
    EXPECT_DOUBLE_EQ(interactions[1].screenX, 0.6);
}

TEST_F(ConverterTest, ButtonEventsCarryThePointersPlaceAcrossTheDesktop) {
    struct Step {
        const char* what;
        std::optional<RawPointerPosition> absolute;
        double dx;
        double expected; // screenX of the press that follows
    };
    const Step steps[] = {
        {"relative only: starts in the middle", std::nullopt, 0.0, 0.5},
        {"relative motion moves it", std::nullopt, -480.0, 0.25},
        {"held at the left edge", std::nullopt, -5000.0, 0.0},
        {"back from the edge at once", std::nullopt, 192.0, 0.1},
        {"an absolute report replaces it", RawPointerPosition{3000.0, 4000.0}, 0.0, 0.75},
        {"relative motion in that desktop's width", std::nullopt, 400.0, 0.85},
        {"held at the right edge", std::nullopt, 9000.0, 1.0},
        {"a report without a width is ignored", RawPointerPosition{10.0, 0.0}, 0.0, 1.0},
        {"a non-finite report is ignored", RawPointerPosition{std::nan(""), 4000.0}, 0.0, 1.0},
        {"a place outside the desktop is held inside", RawPointerPosition{-50.0, 4000.0}, 0.0, 0.0},
    };
    for (const Step& step : steps) {
        if (step.absolute) {
            converter.onPointerPosition(*step.absolute);
        }
        converter.onMotion({2, step.dx, 0.0});
        interactions.clear();
        button(kBtnRight, true);
        button(kBtnRight, false);
        ASSERT_EQ(interactions.size(), 1U) << step.what;
        EXPECT_DOUBLE_EQ(interactions[0].screenX, step.expected) << step.what;
    }
    // Keys carry no place.
    interactions.clear();
    converter.onKey({1, 30, 1});
    ASSERT_EQ(interactions.size(), 1U);
    EXPECT_EQ(interactions[0].screenX, 0.5);
}

} // namespace
} // namespace kivo
