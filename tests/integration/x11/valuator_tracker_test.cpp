// Guards the reading of XInput2 valuators, which Xvfb's virtual devices cannot exercise: smooth
// scrolling in units of the increment (either sign), the server's emulated duplicates, and
// absolute devices whose positions must become deltas.

#include "platform/linux/x11/ValuatorTracker.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using Valuator = ValuatorTracker::Valuator;

// A touchpad as the X server's libinput driver presents it: relative x / y, smooth-scroll
// valuators 2 (horizontal, increment 15) and 3 (vertical, increment -15: content follows the
// fingers).
ValuatorTracker touchpad() {
    ValuatorTracker tracker;
    tracker.setValuators({{7, 0, false, false, false, 0.0},
                          {7, 1, false, false, false, 0.0},
                          {7, 2, false, true, false, 15.0},
                          {7, 3, false, true, true, -15.0}});
    return tracker;
}

TEST(ValuatorTracker, ScrollValuatorsCountNotchesInTheirIncrement) {
    ValuatorTracker tracker = touchpad();
    EXPECT_TRUE(tracker.hasScroll(7));
    EXPECT_FALSE(tracker.hasScroll(8));
    EXPECT_TRUE(tracker.anyScroll());
    const auto motion = tracker.apply(7, false, {{3, 7.5}, {2, -30.0}});
    EXPECT_TRUE(motion.scrolled);
    EXPECT_DOUBLE_EQ(motion.verticalNotches, -0.5); // a negative increment flips the direction
    EXPECT_DOUBLE_EQ(motion.horizontalNotches, -2.0);
    EXPECT_DOUBLE_EQ(motion.dx, 0.0);
}

TEST(ValuatorTracker, EmulatedMotionKeepsThePointerButDropsTheScroll) {
    ValuatorTracker tracker = touchpad();
    const auto motion = tracker.apply(7, true, {{0, 3.0}, {1, -2.0}, {3, 15.0}});
    EXPECT_FALSE(motion.scrolled);
    EXPECT_DOUBLE_EQ(motion.verticalNotches, 0.0);
    EXPECT_DOUBLE_EQ(motion.dx, 3.0);
    EXPECT_DOUBLE_EQ(motion.dy, -2.0);
}

TEST(ValuatorTracker, AbsoluteValuatorsGiveDeltasFromTheirPreviousValue) {
    ValuatorTracker tracker;
    tracker.setValuators({{9, 0, true, false, false, 0.0}, {9, 1, true, false, false, 0.0}});
    EXPECT_FALSE(tracker.anyScroll());
    auto first = tracker.apply(9, false, {{0, 500.0}, {1, 300.0}});
    EXPECT_DOUBLE_EQ(first.dx, 0.0); // nothing to measure from yet
    auto next = tracker.apply(9, false, {{0, 512.0}, {1, 296.0}});
    EXPECT_DOUBLE_EQ(next.dx, 12.0);
    EXPECT_DOUBLE_EQ(next.dy, -4.0);
    tracker.restartAbsolute();
    auto fresh = tracker.apply(9, false, {{0, 900.0}});
    EXPECT_DOUBLE_EQ(fresh.dx, 0.0);
}

TEST(ValuatorTracker, UnknownDevicesAndZeroIncrementsScrollNothing) {
    ValuatorTracker tracker;
    tracker.setValuators({{4, 2, false, true, true, 0.0}});
    EXPECT_FALSE(tracker.hasScroll(4));
    const auto motion = tracker.apply(5, false, {{0, 2.0}, {2, 10.0}});
    EXPECT_FALSE(motion.scrolled);
    EXPECT_DOUBLE_EQ(motion.dx, 2.0); // an unlisted device's x still moves the pointer
}

} // namespace
} // namespace kivo
