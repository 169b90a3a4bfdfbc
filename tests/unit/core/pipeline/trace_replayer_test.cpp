// Guards the replay's timing: an event must reach its controller on its own thread, at its
// exact virtual time, before the first audio quantum that starts at or after it; queued tasks
// must run at their due times in one order with the events; the tail must not cut sounds off.
#include "core/pipeline/TraceReplayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace kivo {
namespace {

constexpr double kOrigin = 1000.0;
constexpr int kRate = 48000;
constexpr std::size_t kQuantum = 128;

TraceEvent scrollAt(double t) {
    TraceEvent event;
    event.t = t;
    event.kind = TraceEvent::Kind::scroll;
    event.scroll.pixelDelta = -12;
    event.scroll.isContinuous = true;
    return event;
}

TraceEvent clickAt(double t) {
    TraceEvent event;
    event.t = t;
    event.kind = TraceEvent::Kind::leftMouseDown;
    event.interaction = InteractionEvent::leftMouseDown(1);
    return event;
}

TraceEvent touchAt(double t, int count) {
    TraceEvent event;
    event.t = t;
    event.kind = TraceEvent::Kind::touch;
    event.touch = {count, 0.25F, 0.75F};
    return event;
}

struct Seen {
    std::string what;
    double clock;
    std::size_t framesBefore;
    std::thread::id thread;
};

class TraceReplayerTest : public testing::Test {
protected:
    TraceReplayerTest()
        : replayer(input, touchpad,
                   {[this](const ScrollEvent& e) {
                        record("scroll@" + std::to_string(e.timestamp));
                        // A pulse-like task posted from the input thread, due 0.02 s later.
                        main.postAfter(0.02, [this] { record("task"); });
                    },
                    [this](const InteractionEvent&) { record("click"); },
                    [this](const ContactFrame& f) {
                        record("touch" + std::to_string(f.contactCount) +
                               (f.hasContact ? "+" : "-"));
                    }},
                   {&main, &background}) {}

    void record(std::string what) {
        seen.push_back({std::move(what), clock.now(), frames, std::this_thread::get_id()});
    }

    std::size_t render(const std::vector<TraceEvent>& events, TraceReplayer::Tail tail = {}) {
        return replayer.renderOffline(events, clock, kOrigin, kRate, kQuantum, tail,
                                      [this](std::size_t n) {
                                          frames += n;
                                          return true;
                                      });
    }

    ManualClock clock{kOrigin};
    TimedTaskQueue main{clock};
    TimedTaskQueue background{clock};
    EventThread input{"test.input"};
    EventThread touchpad{"test.touchpad"};
    std::vector<Seen> seen;
    std::size_t frames = 0;
    TraceReplayer replayer;
};

// The first quantum boundary at or after trace time t, in frames.
std::size_t boundaryAtOrAfter(double t) {
    return static_cast<std::size_t>(std::ceil(t * kRate / kQuantum - 1e-9)) * kQuantum;
}

TEST_F(TraceReplayerTest, EventsArriveAtTheirTimeBeforeTheFirstQuantumAtOrAfterThem) {
    const std::vector<TraceEvent> events{scrollAt(0.0), clickAt(0.0101), touchAt(0.25, 3),
                                         touchAt(0.26, 0)};
    render(events);
    ASSERT_EQ(seen.size(), 5U);
    EXPECT_EQ(seen[0].what, "scroll@" + std::to_string(kOrigin));
    EXPECT_EQ(seen[1].what, "click");
    EXPECT_EQ(seen[1].clock, kOrigin + 0.0101);
    EXPECT_EQ(seen[1].framesBefore, boundaryAtOrAfter(0.0101));
    EXPECT_EQ(seen[2].what, "task"); // 0.02 s after the scroll
    EXPECT_EQ(seen[2].clock, kOrigin + 0.02);
    EXPECT_EQ(seen[2].framesBefore, boundaryAtOrAfter(0.02));
    EXPECT_EQ(seen[3].what, "touch3+");
    EXPECT_EQ(seen[3].clock, kOrigin + 0.25);
    EXPECT_EQ(seen[4].what, "touch0-");
    // Each on the thread that stands for its source, never the driver's.
    EXPECT_EQ(seen[0].thread, seen[1].thread);
    EXPECT_NE(seen[0].thread, std::this_thread::get_id());
    EXPECT_NE(seen[3].thread, seen[0].thread);
    EXPECT_NE(seen[3].thread, std::this_thread::get_id());
    EXPECT_EQ(seen[2].thread, std::this_thread::get_id()); // tasks run on the main stand-in
}

TEST_F(TraceReplayerTest, ATaskDueWithAnEventRunsFirstAndQueuesKeepTheirOrder) {
    background.postAfter(0.1, [this] { record("background"); });
    main.postAfter(0.1, [this] { record("main"); });
    render({clickAt(0.1)});
    ASSERT_EQ(seen.size(), 3U);
    EXPECT_EQ(seen[0].what, "main");
    EXPECT_EQ(seen[1].what, "background");
    EXPECT_EQ(seen[2].what, "click");
    for (const auto& s : seen) {
        EXPECT_EQ(s.clock, kOrigin + 0.1) << s.what;
    }
}

TEST_F(TraceReplayerTest, AnEmptyTraceRendersTheMinimumTail) {
    EXPECT_EQ(render({}), boundaryAtOrAfter(0.5));
    EXPECT_EQ(frames, boundaryAtOrAfter(0.5));
    EXPECT_TRUE(seen.empty());
}

TEST_F(TraceReplayerTest, TheTailWaitsUntilSoundedOutButNotBeyondItsCap) {
    TraceReplayer::Tail tail;
    tail.soundedOut = [this] { return clock.now() >= kOrigin + 1.2; };
    EXPECT_EQ(render({clickAt(0.2)}, tail), boundaryAtOrAfter(1.2));

    frames = 0;
    ManualClock fresh{kOrigin};
    TraceReplayer::Tail never;
    never.maxTail = 2.0;
    never.soundedOut = [] { return false; };
    EXPECT_EQ(replayer.renderOffline({clickAt(0.2)}, fresh, kOrigin, kRate, kQuantum, never,
                                     [this](std::size_t n) {
                                         frames += n;
                                         return true;
                                     }),
              boundaryAtOrAfter(2.2));
}

TEST_F(TraceReplayerTest, ARenderEndsAtOnceWhenAQuantumCannotBeWritten) {
    std::size_t calls = 0;
    const std::size_t rendered =
        replayer.renderOffline({clickAt(0.0), clickAt(60.0)}, clock, kOrigin, kRate, kQuantum, {},
                               [&](std::size_t) { return ++calls < 3; });
    EXPECT_EQ(calls, 3U);
    EXPECT_EQ(rendered, 2 * kQuantum);
    EXPECT_EQ(seen.size(), 1U); // the click at 60 s was never reached
}

TEST_F(TraceReplayerTest, LivePlaybackSleepsUntilTheNextEventInsteadOfPolling) {
    // The wait stands for real time: it moves the clock on by what was asked.
    std::vector<double> waits;
    const TraceReplayer::Wait wait = [&](double seconds) {
        waits.push_back(seconds);
        clock.advanceTo(clock.now() + seconds);
    };
    const std::atomic<bool> cancel{false};
    const double origin =
        replayer.playLive({clickAt(0.0), clickAt(1.0), clickAt(3.0)}, clock, {}, cancel, wait);
    ASSERT_EQ(seen.size(), 3U);
    EXPECT_EQ(seen[1].clock, origin + 1.0);
    EXPECT_EQ(seen[2].clock, origin + 3.0);
    // One sleep to each event and one to the end of the half-second tail, not 200 a second.
    EXPECT_EQ(waits, (std::vector<double>{1.0, 2.0, 0.5})) << testing::PrintToString(waits);
}

TEST_F(TraceReplayerTest, LivePlaybackLooksAtATailingSoundOnlyEveryFiftyMilliseconds) {
    std::size_t waits = 0;
    const TraceReplayer::Wait wait = [&](double seconds) {
        ++waits;
        clock.advanceTo(clock.now() + seconds);
    };
    TraceReplayer::Tail tail;
    tail.maxTail = 2.0;
    tail.soundedOut = [] { return false; };
    const std::atomic<bool> cancel{false};
    const double origin = replayer.playLive({clickAt(0.0)}, clock, tail, cancel, wait);
    EXPECT_NEAR(clock.now() - origin, 2.0, 1e-9);
    // 0.5 s of minimum tail in one sleep, then 1.5 s at 0.05 s a look.
    EXPECT_LE(waits, 32U);
    EXPECT_GE(waits, 30U);
}

TEST_F(TraceReplayerTest, ACancelledLivePlaybackDeliversNothingMore) {
    std::atomic<bool> cancel{false};
    const TraceReplayer::Wait wait = [&](double seconds) {
        clock.advanceTo(clock.now() + seconds / 2);
        cancel.store(true); // a stop request arrives while the replay sleeps
    };
    replayer.playLive({clickAt(0.0), clickAt(1.0)}, clock, {}, cancel, wait);
    EXPECT_EQ(seen.size(), 1U);
}

TEST(EventThread, RunsTheJobOnItsOwnThreadAndReturnsWhenItIsDone) {
    EventThread thread("test.worker");
    std::thread::id ranOn;
    int value = 0;
    for (int i = 1; i <= 3; ++i) {
        thread.run([&] {
            ranOn = std::this_thread::get_id();
            value += i;
        });
        EXPECT_EQ(value, i * (i + 1) / 2); // visible as soon as run returns
    }
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

} // namespace
} // namespace kivo
