// Guards the detent arithmetic: a wrong step order, interval rule or backlog cut changes when
// scroll clicks sound and how loud, which every user hears on every scroll.
#include "core/feedback/DetentEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kivo {
namespace {

ScrollEvent trackpad(double t, double pixels, std::int64_t phase = scroll_phase::changed) {
    return {t, 0.0, pixels, true, phase, 0};
}

ScrollEvent wheel(double t, double lines) {
    return {t, lines, lines * 10.0, false, scroll_phase::none, 0};
}

// Index (0-based) of the first event in `events` that reports a detent, or -1.
int firstDetent(DetentEngine& engine, const std::vector<ScrollEvent>& events,
                DetentResult* result) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        const DetentResult r = engine.process(events[i]);
        if (r.click) {
            *result = r;
            return static_cast<int>(i);
        }
        EXPECT_EQ(r.gain, 1.0) << "a non-detent must carry gain 1.0 (event " << i << ")";
    }
    return -1;
}

TEST(DetentEngine, FirstEventIsTimedAsOneFrame) {
    DetentEngine engine;
    EXPECT_EQ(engine.process(trackpad(100.0, -12.0)), (DetentResult{false, 1.0}));
    EXPECT_DOUBLE_EQ(engine.accumulated(), 12.0);
    EXPECT_NEAR(engine.velocity(), 720.0, 1e-9); // 12 points over 1/60 s
    EXPECT_EQ(engine.lastEventTime(), 100.0);
}

TEST(DetentEngine, MediumTrackpadScrollClicksOnThirdEvent) {
    DetentEngine engine;
    DetentResult r;
    const int index = firstDetent(
        engine, {trackpad(100.0, -12.0), trackpad(100.016, -12.0), trackpad(100.032, -12.0)}, &r);
    EXPECT_EQ(index, 2);
    EXPECT_NEAR(r.gain, 0.86255, 0.000005);
    EXPECT_NEAR(engine.accumulated(), 5.0717, 0.00005);
    EXPECT_EQ(engine.lastClickTime(), 100.032);
}

TEST(DetentEngine, NotchedWheelCountsLinesAsTenPoints) {
    DetentEngine engine;
    std::vector<ScrollEvent> events;
    for (int i = 0; i < 6; ++i) {
        events.push_back(wheel(50.0 + 0.1 * i, i % 2 == 0 ? 1.0 : -1.0));
    }
    DetentResult r;
    EXPECT_EQ(firstDetent(engine, events, &r), 3);
    EXPECT_NEAR(r.gain, 0.97735, 0.000005);
    EXPECT_NEAR(engine.accumulated(), 1.4948, 0.00005);
}

TEST(DetentEngine, FlingBacklogIsCutToOneDetentDistance) {
    DetentEngine engine;
    const DetentResult first = engine.process(trackpad(200.0, 400.0));
    EXPECT_TRUE(first.click);
    EXPECT_EQ(first.gain, 0.5);
    EXPECT_DOUBLE_EQ(engine.accumulated(), 7.0); // not 393

    // Inside the minimum interval: held at one distance, no detent.
    EXPECT_EQ(engine.process(trackpad(200.02, 400.0)), (DetentResult{false, 1.0}));
    EXPECT_DOUBLE_EQ(engine.accumulated(), 7.0);

    const DetentResult third = engine.process(trackpad(200.04, 400.0));
    EXPECT_TRUE(third.click);
    EXPECT_EQ(third.gain, 0.5);
    EXPECT_DOUBLE_EQ(engine.accumulated(), 7.0);
}

TEST(DetentEngine, SlowScrollClicksAtExactlyFortyPoints) {
    DetentEngine engine;
    std::vector<ScrollEvent> events;
    for (int i = 0; i < 25; ++i) {
        events.push_back(trackpad(10.0 + 0.1 * i, 2.0));
    }
    DetentResult r;
    EXPECT_EQ(firstDetent(engine, events, &r), 19);
    EXPECT_EQ(r.gain, 1.0);
    EXPECT_NEAR(engine.accumulated(), 0.0, 1e-12);
}

TEST(DetentEngine, EventsWithoutDistanceChangeNothing) {
    struct Case {
        const char* what;
        ScrollEvent event;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"continuous, zero pixels, lines ignored", {10.5, 3.0, 0.0, true, 2, 0}},
        {"wheel, zero lines, pixels ignored", {10.5, 0.0, 25.0, false, 0, 0}},
        {"NaN pixels", {10.5, 0.0, nan, true, 2, 0}},
        {"infinite pixels", {10.5, 0.0, -inf, true, 2, 0}},
        {"infinite lines", {10.5, inf, 0.0, false, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DetentEngine engine;
        engine.process(trackpad(10.0, 5.0));
        const double velocity = engine.velocity();
        EXPECT_EQ(engine.process(c.event), (DetentResult{false, 1.0}));
        EXPECT_EQ(engine.lastEventTime(), 10.0);
        EXPECT_EQ(engine.accumulated(), 5.0);
        EXPECT_EQ(engine.velocity(), velocity);
    }
}

TEST(DetentEngine, OnlyTheBeganPhaseStartsANewRun) {
    struct Case {
        std::int64_t phase;
        double accumulatedAfter; // 15 carried + 5 new, or 5 new only
    };
    const Case cases[] = {{scroll_phase::began, 5.0},     {scroll_phase::changed, 20.0},
                          {scroll_phase::ended, 20.0},    {scroll_phase::cancelled, 20.0},
                          {scroll_phase::mayBegin, 20.0}, {scroll_phase::none, 20.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        DetentEngine engine;
        engine.process(trackpad(10.0, 15.0));
        engine.process(trackpad(10.5, 5.0, c.phase));
        EXPECT_DOUBLE_EQ(engine.accumulated(), c.accumulatedAfter);
        // A cleared speed takes the new sample unchanged: 5 points over 0.5 s.
        const double fresh = 10.0;
        const double smoothed = 900.0 + (fresh - 900.0) * 0.3;
        EXPECT_DOUBLE_EQ(engine.velocity(), c.phase == scroll_phase::began ? fresh : smoothed);
    }
}

TEST(DetentEngine, BeganPhaseWithoutDistanceStillClears) {
    DetentEngine engine;
    engine.process(trackpad(10.0, 15.0));
    engine.process(trackpad(10.1, 0.0, scroll_phase::began));
    EXPECT_EQ(engine.accumulated(), 0.0);
    EXPECT_EQ(engine.velocity(), 0.0);
    EXPECT_EQ(engine.lastEventTime(), 10.0); // the interval reference is kept
}

TEST(DetentEngine, IntervalRules) {
    struct Case {
        const char* what;
        bool resetBetween;
        double secondAt;
        double expectedDt;
    };
    const Case cases[] = {
        {"ordinary spacing", false, 10.05, 0.05},
        {"burst below one millisecond", false, 10.0004, 0.001},
        {"same timestamp", false, 10.0, 0.001},
        {"timestamp going backwards", false, 9.5, 0.001},
        {"after reset, long pause", true, 75.0, 1.0 / 60.0},
        {"after reset, burst", true, 10.0004, 1.0 / 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DetentEngine engine;
        engine.process(trackpad(10.0, 3.0));
        if (c.resetBetween) {
            engine.reset();
        }
        // Began clears the speed, so the new velocity is exactly the sample d / dt.
        engine.process(trackpad(c.secondAt, 3.0, scroll_phase::began));
        EXPECT_NEAR(engine.velocity(), 3.0 / c.expectedDt, 1e-6);
        EXPECT_EQ(engine.lastEventTime(), c.secondAt);
    }
}

TEST(DetentEngine, ResetKeepsTheLastDetentTime) {
    DetentEngine engine;
    ASSERT_TRUE(engine.process(trackpad(300.0, 400.0)).click);
    engine.reset();
    EXPECT_EQ(engine.accumulated(), 0.0);
    EXPECT_EQ(engine.velocity(), 0.0);
    EXPECT_EQ(engine.lastEventTime(), 0.0);
    EXPECT_EQ(engine.lastClickTime(), 300.0);
    // So the minimum interval still holds across a reset.
    EXPECT_FALSE(engine.process(trackpad(300.01, 400.0)).click);
    EXPECT_TRUE(engine.process(trackpad(300.05, 400.0)).click);
}

TEST(DetentEngine, DetentsAreSpacedByTheMinimumInterval) {
    // A steady 240 Hz fling: events every 1/240 s, far more distance than one detent each.
    DetentEngine engine;
    std::vector<double> clickTimes;
    for (int i = 0; i < 240; ++i) {
        const double t = 500.0 + i / 240.0;
        if (engine.process(trackpad(t, 30.0)).click) {
            clickTimes.push_back(t);
        }
        const double cap = engine.config().minDistancePerClick * 3.0;
        EXPECT_GE(engine.accumulated(), 0.0);
        EXPECT_LE(engine.accumulated(), cap);
    }
    ASSERT_GT(clickTimes.size(), 20U);
    for (std::size_t i = 1; i < clickTimes.size(); ++i) {
        EXPECT_GE(clickTimes[i] - clickTimes[i - 1], 0.033 - 1e-9);
    }
    EXPECT_LE(clickTimes.size(), 31U); // about 30 per second
}

TEST(DetentEngine, IntervalOfExactlyMinimumDoesNotBlock) {
    // At 2000 s, t2 - t1 computes to 0.0329999999999 s; the detent must still be due.
    DetentEngine engine;
    ASSERT_TRUE(engine.process(trackpad(2000.0, 400.0)).click);
    EXPECT_TRUE(engine.process(trackpad(2000.0 + 0.033, 400.0)).click);
}

TEST(DetentEngine, GainFollowsSpeedBetweenSlowAndFast) {
    // First event of a run: speed = d * 60 points per second.
    struct Case {
        double pixels;
        bool click;
        double gain;
    };
    const Case cases[] = {
        {3.0, false, 1.0},                                   // 180 pt/s, 3 < 40 points
        {41.0, true, 1.0 + (0.5 - 1.0) * (2020.0 / 2020.0)}, // 2460 pt/s: clamped to fast
        {36.0, true, 1.0 + (0.5 - 1.0) * (1980.0 / 2020.0)}, // 2160 pt/s, D = 7.65
        {24.0, true, 1.0 + (0.5 - 1.0) * (1260.0 / 2020.0)}, // 1440 pt/s, D = 19.42
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        DetentEngine engine;
        const DetentResult r = engine.process(trackpad(10.0, c.pixels));
        EXPECT_EQ(r.click, c.click);
        EXPECT_NEAR(r.gain, c.gain, 1e-12);
    }
}

TEST(DetentEngine, CustomConfigIsUsed) {
    DetentConfig config;
    config.baseDistancePerClick = 5.0;
    config.lineToPoints = 2.0;
    DetentEngine engine(config);
    EXPECT_FALSE(engine.process(wheel(10.0, 2.0)).click); // 4 points
    EXPECT_TRUE(engine.process(wheel(10.5, 1.0)).click);  // 6 points, slow: D = 5
    EXPECT_DOUBLE_EQ(engine.accumulated(), 1.0);
}

} // namespace
} // namespace kivo
