// Guards the touchpad position against the ranges a device may claim: an axis spanning the
// whole int32 range must still normalise its contacts (the difference of its ends does not fit
// an int32), and an empty or inverted range must give a position, never a division by zero.
#include "platform/linux/evdev/TouchpadFrameAssembler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace kivo::evdev {
namespace {

input_event event(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    input_event e{};
    e.type = type;
    e.code = code;
    e.value = value;
    return e;
}

// One finger down at (x, y), then the frame its SYN_REPORT completes.
std::optional<ContactFrame> touchAt(TouchpadFrameAssembler& pad, std::int32_t x, std::int32_t y) {
    pad.feed(event(EV_ABS, ABS_MT_SLOT, 0));
    pad.feed(event(EV_ABS, ABS_MT_TRACKING_ID, 7));
    pad.feed(event(EV_ABS, ABS_MT_POSITION_X, x));
    pad.feed(event(EV_ABS, ABS_MT_POSITION_Y, y));
    return pad.feed(event(EV_SYN, SYN_REPORT, 0));
}

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

struct RangeCase {
    TouchpadRange range;
    std::int32_t x, y;
    float expectedX, expectedY; // y grows upwards: 1 - the device's fraction
};

TEST(TouchpadFrameAssembler, NormalisesPositionsOverAnyRangeTheDeviceClaims) {
    const RangeCase cases[] = {
        {{0, 1000, 0, 500}, 250, 100, 0.25F, 0.8F},
        {{kLowest, kHighest, kLowest, kHighest}, 0, kHighest, 0.5F, 0.0F},
        {{kLowest, kHighest, kLowest, kHighest}, kLowest, kLowest, 0.0F, 1.0F},
        {{-100, 100, kLowest, 0}, 50, kLowest / 2, 0.75F, 0.5F},
        {{0, 1000, 0, 500}, 2000, -10, 1.0F, 1.0F}, // outside the range: clamped
        {{10, 10, 5, 0}, 10, 3, 0.0F, 1.0F},        // empty and inverted ranges: the origin
    };
    for (const RangeCase& c : cases) {
        TouchpadFrameAssembler pad(c.range, 2);
        const auto frame = touchAt(pad, c.x, c.y);
        ASSERT_TRUE(frame.has_value());
        EXPECT_TRUE(frame->hasContact);
        EXPECT_EQ(frame->contactCount, 1);
        EXPECT_NEAR(frame->x, c.expectedX, 1e-6)
            << c.x << " in " << c.range.minX << ".." << c.range.maxX;
        EXPECT_NEAR(frame->y, c.expectedY, 1e-6)
            << c.y << " in " << c.range.minY << ".." << c.range.maxY;
    }
}

} // namespace
} // namespace kivo::evdev
