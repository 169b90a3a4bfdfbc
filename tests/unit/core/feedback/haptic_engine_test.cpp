// Guards the shared pulse rate limit and the hop to the main thread: pulses piling up from
// several sources, a dropped pulse moving the limit, or a pulse performed off the main thread.
#include "core/feedback/HapticEngine.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kivo {
namespace {

using test::FakeClock;
using test::ManualMainQueue;
using test::RecordingHapticPerformer;

struct HapticFixture : ::testing::Test {
    FakeClock clock;
    ManualMainQueue mainQueue{clock};
    RecordingHapticPerformer performer;
    HapticEngine engine{clock, mainQueue, performer};
};

TEST_F(HapticFixture, FirstPulseIsAcceptedAndPerformedAtOnceOnTheMainThread) {
    EXPECT_EQ(engine.lastFire(), 0.0);
    EXPECT_TRUE(engine.fire(HapticPattern::levelChange));
    EXPECT_EQ(performer.performed(), std::vector{HapticPattern::levelChange});
    EXPECT_EQ(mainQueue.pendingCount(), 0U);
    EXPECT_EQ(engine.lastFire(), 1000.0);
}

TEST_F(HapticFixture, SpacingDecidesTheSecondPulse) {
    struct Case {
        double spacing;
        bool secondAccepted;
    };
    // At a clock of 1000 s, 1000.045 - 1000 computes just below 0.045: exactly one interval
    // apart must still count as one interval.
    const Case cases[] = {{0.044, false}, {0.045, true}, {0.046, true}, {0.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        FakeClock localClock;
        ManualMainQueue queue(localClock);
        RecordingHapticPerformer recorder;
        HapticEngine local(localClock, queue, recorder);
        ASSERT_TRUE(local.fire(HapticPattern::generic));
        localClock.set(1000.0 + c.spacing);
        EXPECT_EQ(local.fire(HapticPattern::alignment), c.secondAccepted);
        EXPECT_EQ(local.lastFire(), c.secondAccepted ? 1000.0 + c.spacing : 1000.0);
        EXPECT_EQ(recorder.performed().size(), c.secondAccepted ? 2U : 1U);
    }
}

TEST_F(HapticFixture, RequestsEvery30msPulseEverySecondTime) {
    std::vector<int> accepted;
    for (int i = 0; i < 10; ++i) {
        clock.set(1000.0 + 0.03 * i);
        if (engine.fire(HapticPattern::generic)) {
            accepted.push_back(i);
        }
    }
    // 0, 0.06, 0.12, ...: a dropped request at 0.03 does not move the limit.
    EXPECT_EQ(accepted, (std::vector{0, 2, 4, 6, 8}));
}

TEST_F(HapticFixture, FireFromBackgroundThreadReturnsBeforeThePulse) {
    bool result = false;
    std::thread background([&] { result = engine.fire(HapticPattern::alignment); });
    background.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(performer.performed().empty());
    EXPECT_EQ(mainQueue.pendingCount(), 1U);
    EXPECT_EQ(engine.lastFire(), 1000.0); // the time of acceptance

    clock.advance(0.5); // performing later does not move the limit
    EXPECT_EQ(mainQueue.drain(), 1);
    EXPECT_EQ(performer.performed(), std::vector{HapticPattern::alignment});
    EXPECT_EQ(engine.lastFire(), 1000.0);
}

TEST_F(HapticFixture, PulsesPostedFromOtherThreadsRunInOrder) {
    std::thread background([&] {
        engine.perform(HapticPattern::levelChange);
        engine.perform(HapticPattern::generic);
        engine.perform(HapticPattern::alignment);
    });
    background.join();
    EXPECT_TRUE(performer.performed().empty());
    mainQueue.drain();
    EXPECT_EQ(performer.performed(),
              (std::vector{HapticPattern::levelChange, HapticPattern::generic,
                           HapticPattern::alignment}));
}

TEST_F(HapticFixture, PerformIgnoresTheRateLimit) {
    ASSERT_TRUE(engine.fire(HapticPattern::generic));
    engine.perform(HapticPattern::generic);
    engine.perform(HapticPattern::generic);
    EXPECT_EQ(performer.performed().size(), 3U);
    EXPECT_EQ(engine.lastFire(), 1000.0);
    EXPECT_FALSE(engine.fire(HapticPattern::generic));
}

TEST(HapticEngineRace, TwoThreadsWithinTheIntervalGetExactlyOneAcceptance) {
    FakeClock clock; // never moves within a round: both requests are "at the same time"
    ManualMainQueue mainQueue(clock);
    RecordingHapticPerformer performer;
    HapticEngine engine(clock, mainQueue, performer);
    constexpr int kRounds = 300;
    for (int round = 0; round < kRounds; ++round) {
        clock.set(1000.0 + 0.05 * round);
        std::atomic<int> ready{0};
        bool a = false;
        bool b = false;
        auto racer = [&](bool* result) {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            *result = engine.fire(HapticPattern::generic);
        };
        std::thread first(racer, &a);
        std::thread second(racer, &b);
        first.join();
        second.join();
        ASSERT_NE(a, b) << "round " << round;
    }
    EXPECT_EQ(mainQueue.drain(), kRounds);
    EXPECT_EQ(performer.performed().size(), static_cast<std::size_t>(kRounds));
}

} // namespace
} // namespace kivo
