// Guards the three-finger swipe recogniser: thresholds, the horizontal tie, swipe spacing, a
// fourth finger ending the sequence, the progress tick timing, and start/stop with their lines.

#include "core/input/MultitouchGestureDetector.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/ScriptedInputSource.h"

#include <gtest/gtest.h>

#include <thread>

namespace kivo {
namespace {

class SwipeTest : public ::testing::Test {
protected:
    test::FakeClock clock;
    test::CapturingLog log;
    test::ScriptedContactFrameSource source;
    MultitouchGestureDetector detector{source, clock, log};
    std::vector<GestureDirection> swipes;
    int ticks = 0;

    void SetUp() override {
        detector.onGesture = [this](GestureDirection d) { swipes.push_back(d); };
        detector.onGestureProgress = [this] { ++ticks; };
    }
    void frame(int count, float x, float y) {
        detector.handleFrame({count, true, x, y, 0.0});
        clock.advance(0.01);
    }
    void lift() { detector.handleFrame({0, false, 0.0F, 0.0F, 0.0}); }
    // Three fingers from (x0, y0) to (x1, y1) in `steps` frames, then lifting.
    void swipe(float x0, float y0, float x1, float y1, int steps = 5) {
        for (int i = 0; i <= steps; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(steps);
            frame(3, x0 + (x1 - x0) * f, y0 + (y1 - y0) * f);
        }
        lift();
    }
};

TEST_F(SwipeTest, DirectionsAndThresholds) {
    struct Case {
        float dx, dy;
        std::vector<GestureDirection> expected;
    };
    const Case cases[] = {
        {0.10F, 0.01F, {GestureDirection::right}},
        {-0.05F, 0.0F, {}},                           // below 0.06
        {0.125F, -0.125F, {GestureDirection::right}}, // the tie goes to the horizontal
        {-0.07F, 0.0F, {GestureDirection::left}},
        {0.01F, 0.09F, {GestureDirection::up}}, // y grows upwards
        {0.0F, -0.2F, {GestureDirection::down}},
        {0.015F, 0.015F, {}}, // never left the 0.02 square
    };
    for (const Case& c : cases) {
        swipes.clear();
        ticks = 0;
        clock.advance(1.0);
        swipe(0.5F, 0.5F, 0.5F + c.dx, 0.5F + c.dy);
        EXPECT_EQ(swipes, c.expected) << c.dx << "," << c.dy;
    }
}

TEST_F(SwipeTest, SwipesEndingWithinTheSpacingAreDropped) {
    for (const double gap : {0.1, 0.2}) {
        swipes.clear();
        clock.advance(1.0);
        swipe(0.3F, 0.5F, 0.4F, 0.5F, 1); // two frames, then the lift decides it
        clock.advance(gap - 0.02);        // the two frames already moved 0.02
        swipe(0.3F, 0.5F, 0.4F, 0.5F, 1);
        EXPECT_EQ(swipes.size(), gap < 0.15 ? 1U : 2U) << gap;
    }
}

// Clock readings where "start + interval - start" rounds above the interval (100, 1234.5) or
// below it (1000, 5000.25): a limit hit exactly must not depend on which one the clock shows.
// Increasing, so each base starts well after everything the previous one did.
constexpr double kClockBases[] = {100.0, 1000.0, 1234.5, 5000.25};

TEST_F(SwipeTest, ASwipeEndingExactlyTheSpacingAfterTheLastOneIsDropped) {
    for (const double base : kClockBases) {
        swipes.clear();
        for (const double end : {base, base + MultitouchGestureDetector::kMinSwipeInterval}) {
            detector.handleFrame({3, true, 0.3F, 0.5F, 0.0});
            detector.handleFrame({3, true, 0.4F, 0.5F, 0.0});
            clock.set(end);
            lift();
        }
        EXPECT_EQ(swipes, std::vector{GestureDirection::right}) << base;
    }
}

TEST_F(SwipeTest, AProgressTickExactlyTheMinimumIntervalAfterTheLastOneIsDue) {
    for (const double base : kClockBases) {
        ticks = 0;
        clock.set(base);
        detector.handleFrame({3, true, 0.50F, 0.5F, 0.0});
        detector.handleFrame({3, true, 0.56F, 0.5F, 0.0}); // 0.06 of path: the first tick
        clock.set(base + MultitouchGestureDetector::kMinTickInterval);
        detector.handleFrame({3, true, 0.62F, 0.5F, 0.0}); // another 0.06, exactly 0.055 s on
        lift();
        EXPECT_EQ(ticks, 2) << base;
    }
}

TEST_F(SwipeTest, AFourthFingerEndsTheSequenceAndThreeAgainStartsANewOne) {
    frame(3, 0.2F, 0.5F);
    frame(3, 0.3F, 0.5F);
    frame(4, 0.9F, 0.9F); // decides the first swipe: right
    clock.advance(0.2);
    frame(3, 0.6F, 0.5F); // a new start here
    frame(3, 0.52F, 0.5F);
    lift();
    EXPECT_EQ(swipes, (std::vector{GestureDirection::right, GestureDirection::left}));
}

TEST_F(SwipeTest, ProgressTicksWaitForTheMinimumIntervalAtFrames6_12_18_24) {
    std::vector<int> tickFrames;
    detector.onGestureProgress = [&] { tickFrames.push_back(-1); };
    for (int i = 0; i < 30; ++i) {
        const std::size_t before = tickFrames.size();
        frame(3, 0.2F + 0.012F * static_cast<float>(i), 0.5F);
        if (tickFrames.size() != before) {
            tickFrames.back() = i;
        }
    }
    lift();
    EXPECT_EQ(tickFrames, (std::vector{6, 12, 18, 24}));
    EXPECT_EQ(swipes, std::vector{GestureDirection::right});
}

TEST_F(SwipeTest, MissingContactsOrOtherCountsNeverStartASequence) {
    detector.handleFrame({3, false, 0.0F, 0.0F, 0.0}); // three contacts but no position
    frame(2, 0.1F, 0.1F);
    frame(2, 0.9F, 0.1F);
    lift();
    EXPECT_TRUE(swipes.empty());
    EXPECT_EQ(ticks, 0);
}

TEST_F(SwipeTest, StopEndsTheSequenceWithoutASwipe) {
    ASSERT_TRUE(detector.start());
    frame(3, 0.2F, 0.5F);
    frame(3, 0.4F, 0.5F);
    detector.stop();
    ASSERT_TRUE(detector.start());
    frame(3, 0.4F, 0.5F); // starts afresh from here
    lift();
    EXPECT_TRUE(swipes.empty());
}

TEST_F(SwipeTest, StartLogsTheDeviceCountAndStartsOnce) {
    source.devices = 2;
    EXPECT_TRUE(detector.start());
    EXPECT_TRUE(detector.start());
    EXPECT_EQ(source.starts, 1);
    EXPECT_EQ(source.opens, 1);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[Purlo] Touchpad gesture detector started (devices=2)."});
    detector.stop();
    EXPECT_TRUE(detector.start()); // enumerates afresh, does not open again
    EXPECT_EQ(source.starts, 2);
    EXPECT_EQ(source.opens, 1);
}

TEST_F(SwipeTest, StartFailuresLogTheirLines) {
    source.devices = 0;
    EXPECT_FALSE(detector.start());
    EXPECT_EQ(log.lines().back(), "[Purlo] Touchpad gesture detector started (devices=0).");
    source.devices = std::nullopt;
    EXPECT_FALSE(detector.start());
    EXPECT_EQ(log.lines().back(), "[Purlo] Touchpad list unavailable — gestures off.");
}

TEST(SwipeSourceAvailability, UnavailableRetriesAndIncompleteIsPermanent) {
    test::FakeClock clock;
    test::CapturingLog log;
    test::ScriptedContactFrameSource source;
    MultitouchGestureDetector detector{source, clock, log};
    source.availability = ContactFrameSource::Availability::unavailable;
    EXPECT_FALSE(detector.start());
    EXPECT_FALSE(detector.start());
    EXPECT_EQ(source.opens, 2);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>(
                  2, "[Purlo] Touchpad frame reader could not be opened — gestures unavailable.")));

    source.availability = ContactFrameSource::Availability::incomplete;
    EXPECT_FALSE(detector.start());
    source.availability = ContactFrameSource::Availability::available;
    EXPECT_FALSE(detector.start()); // permanent for the process
    EXPECT_EQ(source.opens, 3);
    const std::vector<std::string> lines = log.lines();
    const std::vector<std::string> tail(lines.end() - 2, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "[Purlo] Touchpad frame reader incomplete — gestures unavailable.",
                        "[Purlo] Touchpad list unavailable — gestures off."}));
}

// Frames keep arriving on another thread while the main thread stops and starts: the sequence
// reset must not race with a frame in progress (run under the thread sanitizer).
TEST(SwipeConcurrency, StopDuringFramesOnAnotherThread) {
    test::FakeClock clock;
    test::CapturingLog log;
    test::ScriptedContactFrameSource source;
    MultitouchGestureDetector detector{source, clock, log};
    std::atomic<int> swipesSeen{0};
    detector.onGesture = [&](GestureDirection) { ++swipesSeen; };
    std::atomic<bool> done{false};
    std::thread reader([&] {
        for (int i = 0; !done.load(); ++i) {
            const int count = i % 10 == 9 ? 0 : 3;
            detector.handleFrame({count, true, 0.1F * static_cast<float>(i % 10), 0.5F, 0.0});
            clock.advance(0.2);
        }
    });
    for (int i = 0; i < 200; ++i) {
        detector.stop();
    }
    done.store(true);
    reader.join();
    // A sequence in flight when stop ran ends without a swipe.
    detector.handleFrame({3, true, 0.1F, 0.5F, 0.0});
    detector.handleFrame({3, true, 0.9F, 0.5F, 0.0});
    detector.stop();
    const int before = swipesSeen.load();
    detector.handleFrame({0, false, 0.0F, 0.0F, 0.0});
    EXPECT_EQ(swipesSeen.load(), before);
}

} // namespace
} // namespace kivo
