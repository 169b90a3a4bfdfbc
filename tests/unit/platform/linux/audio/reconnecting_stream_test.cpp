// Guards the libpulse and PipeWire outputs' reconnecting machine against the faults a lost
// sound server invites: a start that waits forever or returns before the outcome, an open that
// never answers and is never retried, a loss reported twice or a restore not at all, a retry
// that runs on while paused, a watchdog that fires while the stream is corked on purpose, and a
// closed output that still reacts to a late report.
#include "platform/linux/audio/ReconnectingStream.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kivo {
namespace {

using Event = AudioOutputEvent;

// How the fake server answers one open.
enum class Answer {
    ready,   // the stream opens, reported by the worker thread a little later
    refused, // the open fails at once, inside open()
    silent,  // no answer ever
};

// A connection whose server answers as scripted, with the worker thread played by the test:
// pending answers are delivered and due wake-ups run by elapse() and by a waiting start.
class FakeConnection final : public StreamConnection {
public:
    explicit FakeConnection(test::FakeClock& clock) : clock_(clock) {}

    void bind(ReconnectingStream& machine) { machine_ = &machine; }

    std::deque<Answer> answers; // one per open; `ready` when none is left
    int opens = 0;
    int abandons = 0;
    int disposals = 0;
    std::optional<bool> flowing; // the last setFlowing
    std::optional<double> wakeUp;
    std::uint64_t calls = 0; // render calls, advanced by the test
    int waits = 0;

    void open() override {
        ++opens;
        const Answer answer = answers.empty() ? Answer::ready : answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        readyPending_ = answer == Answer::ready;
        if (answer == Answer::refused) {
            machine_->failed("server refused");
        }
    }
    void abandon() override {
        ++abandons;
        readyPending_ = false;
    }
    void dispose() override {
        ++disposals;
        readyPending_ = false;
    }
    void setFlowing(bool on) override { flowing = on; }
    std::uint64_t renderCalls() const override { return calls; }
    void scheduleWakeUp(std::optional<double> at) override { wakeUp = at; }
    // The worker's next turn while start waits: the server's answer, else the due wake-up.
    void waitForOutcome() override {
        if (++waits > 100) {
            throw std::runtime_error("start waits with nothing left to happen");
        }
        if (!deliverPending()) {
            if (!wakeUp) {
                throw std::runtime_error("start waits for no answer and no wake-up");
            }
            clock_.set(std::max(clock_.now(), *wakeUp));
            machine_->onWakeUp();
        }
    }
    void wakeWaiter() override {}

    // Delivers a pending `ready`; true when there was one.
    bool deliverPending() {
        if (!readyPending_) {
            return false;
        }
        readyPending_ = false;
        machine_->opened();
        return true;
    }

private:
    test::FakeClock& clock_;
    ReconnectingStream* machine_ = nullptr;
    bool readyPending_ = false;
};

ReconnectPolicy policy(double watchInterval) {
    ReconnectPolicy p;
    p.watchInterval = watchInterval;
    p.retryingText = "retrying";
    p.noAnswerText = "no answer";
    p.stalledText = "stalled";
    return p;
}
const ReconnectPolicy kWatched = policy(0.1);   // PipeWire's: 0.1 s checks, 2 quiet make a loss
const ReconnectPolicy kUnwatched = policy(0.0); // libpulse's: no watchdog

struct Rig {
    explicit Rig(const ReconnectPolicy& p = kWatched) : machine(connection, clock, p) {
        connection.bind(machine);
        machine.attach([this](Event e) { events.push_back(e); });
    }

    // Lets `seconds` pass on the worker thread: answers arrive, due wake-ups run.
    void elapse(double seconds) {
        const double end = clock.now() + seconds;
        connection.deliverPending();
        while (connection.wakeUp && *connection.wakeUp <= end + 1e-9) {
            clock.set(std::max(clock.now(), *connection.wakeUp));
            machine.onWakeUp();
            connection.deliverPending();
        }
        clock.set(end);
    }
    bool start() {
        const auto started = machine.start();
        lastError = started ? std::string() : started.error();
        return static_cast<bool>(started);
    }
    // Opens and flows; the test starts from there.
    void startOpen() {
        ASSERT_TRUE(start()) << lastError;
        ASSERT_EQ(machine.state(), StreamState::open);
    }

    test::FakeClock clock{100.0};
    FakeConnection connection{clock};
    ReconnectingStream machine;
    std::vector<Event> events;
    std::string lastError;
};

TEST(ReconnectingStream, StartWaitsForTheServersAnswerThenFlows) {
    Rig r;
    EXPECT_TRUE(r.start());
    EXPECT_EQ(r.connection.waits, 1); // the answer came on the worker thread
    EXPECT_EQ(r.machine.state(), StreamState::open);
    EXPECT_TRUE(r.machine.isRunning());
    EXPECT_EQ(r.connection.flowing, true);
    EXPECT_TRUE(r.events.empty()); // start's own answer is no event
    // A second start on the open stream opens nothing.
    EXPECT_TRUE(r.start());
    EXPECT_EQ(r.connection.opens, 1);
}

TEST(ReconnectingStream, AFailedStartRetriesEveryHalfSecondAndReportsTheReopen) {
    Rig r;
    r.connection.answers = {Answer::refused, Answer::refused, Answer::ready};
    EXPECT_FALSE(r.start());
    EXPECT_EQ(r.lastError, "server refused");
    EXPECT_EQ(r.machine.state(), StreamState::retrying);
    EXPECT_EQ(r.connection.wakeUp, 100.5);
    // While the retry is armed, a start is refused at once and opens nothing.
    EXPECT_FALSE(r.start());
    EXPECT_EQ(r.lastError, "retrying");
    EXPECT_EQ(r.connection.opens, 1);

    r.elapse(0.49);
    EXPECT_EQ(r.connection.opens, 1);
    r.elapse(0.01);
    EXPECT_EQ(r.connection.opens, 2); // refused again: next at 101.0
    EXPECT_EQ(r.connection.wakeUp, 101.0);
    EXPECT_TRUE(r.events.empty());
    r.elapse(0.5);
    EXPECT_EQ(r.connection.opens, 3);
    EXPECT_EQ(r.machine.state(), StreamState::open);
    EXPECT_EQ(r.events, (std::vector<Event>{Event::deviceRestored}));
    EXPECT_TRUE(r.machine.isRunning());
}

TEST(ReconnectingStream, EveryOpenWithoutAnAnswerFailsAfterTwoSecondsAndIsRetried) {
    Rig r;
    r.connection.answers = {Answer::silent, Answer::silent, Answer::ready};
    // The start's own open: start returns when the 2 s have passed, not before, not never.
    EXPECT_FALSE(r.start());
    EXPECT_EQ(r.lastError, "no answer");
    EXPECT_DOUBLE_EQ(r.clock.now(), 102.0);
    // A retry's open gets the same deadline: 102.5 + 2 s, then the next retry at 105.
    r.elapse(0.5);
    EXPECT_EQ(r.connection.opens, 2);
    EXPECT_EQ(r.machine.state(), StreamState::opening);
    EXPECT_FALSE(r.start()); // a retry in flight refuses a start too
    EXPECT_EQ(r.lastError, "retrying");
    r.elapse(2.0);
    EXPECT_EQ(r.machine.state(), StreamState::retrying);
    EXPECT_EQ(r.machine.failure(), "no answer");
    r.elapse(0.5);
    EXPECT_EQ(r.connection.opens, 3);
    EXPECT_EQ(r.machine.state(), StreamState::open);
    EXPECT_EQ(r.events, (std::vector<Event>{Event::deviceRestored}));
}

TEST(ReconnectingStream, ALossWhileFlowingIsReportedOnceAndReopenedOnItsOwn) {
    Rig r(kUnwatched);
    r.startOpen();
    // libpulse reports one loss through the stream and through the context.
    r.machine.failed("stream gone");
    r.machine.failed("context gone");
    EXPECT_EQ(r.events, (std::vector<Event>{Event::deviceLost}));
    EXPECT_EQ(r.machine.failure(), "stream gone");
    EXPECT_EQ(r.connection.abandons, 1);
    EXPECT_FALSE(r.machine.isRunning());
    EXPECT_FALSE(r.machine.resume()); // a lost stream cannot be resumed with a message

    r.connection.answers = {Answer::refused, Answer::refused, Answer::ready};
    r.elapse(1.0);
    EXPECT_EQ(r.connection.opens, 3);
    EXPECT_EQ(r.events.size(), 1U); // failed retries are no news
    r.elapse(0.5);
    EXPECT_EQ(r.connection.opens, 4);
    EXPECT_EQ(r.events, (std::vector<Event>{Event::deviceLost, Event::deviceRestored}));
    EXPECT_EQ(r.connection.flowing, true);
}

TEST(ReconnectingStream, PausedNothingIsRetriedUntilTheNextStartWhichOpensAtOnce) {
    struct Case {
        const char* name;
        bool lossWhileOpen; // else: the start failed and its retry is armed
    };
    for (const Case c :
         {Case{"a loss while paused", true}, Case{"a pause while retrying", false}}) {
        SCOPED_TRACE(c.name);
        Rig r;
        if (c.lossWhileOpen) {
            r.startOpen();
            r.machine.pause();
            EXPECT_EQ(r.connection.flowing, false);
            r.machine.failed("gone");
            EXPECT_EQ(r.events, (std::vector<Event>{Event::deviceLost}));
        } else {
            r.connection.answers = {Answer::refused};
            EXPECT_FALSE(r.start());
            r.machine.pause();
        }
        EXPECT_EQ(r.machine.state(), StreamState::failed) << toString(r.machine.state());
        EXPECT_EQ(r.connection.wakeUp, std::nullopt);
        const int opens = r.connection.opens;
        r.elapse(30.0);
        EXPECT_EQ(r.connection.opens, opens);

        const std::size_t events = r.events.size();
        EXPECT_TRUE(r.start()); // opens and waits, rather than refusing as while retrying
        EXPECT_EQ(r.connection.opens, opens + 1);
        EXPECT_EQ(r.events.size(), events); // the start's success is its own answer
    }
}

TEST(ReconnectingStream, ResumeOnlyReactivatesAnOpenStream) {
    Rig r;
    EXPECT_FALSE(r.machine.resume()); // never started: a start must open
    EXPECT_EQ(r.connection.opens, 0);
    r.connection.answers = {Answer::refused};
    EXPECT_FALSE(r.start());
    EXPECT_FALSE(r.machine.resume()); // retrying
    EXPECT_EQ(r.connection.opens, 1);
    r.elapse(0.5); // reopened, flowing
    r.machine.pause();
    EXPECT_FALSE(r.machine.isRunning());
    EXPECT_TRUE(r.machine.resume());
    EXPECT_TRUE(r.machine.isRunning());
    EXPECT_EQ(r.connection.flowing, true);
    EXPECT_EQ(r.connection.opens, 2);
}

TEST(ReconnectingStream, TheWatchdogCountsRenderCallsOnlyWhileFlowing) {
    Rig r;
    r.startOpen();
    for (int i = 0; i < 20; ++i) { // two seconds of a stream that is called
        r.connection.calls += 3;
        r.elapse(0.1);
    }
    EXPECT_TRUE(r.events.empty());
    // Corked on purpose: not called, and no loss however long.
    r.machine.pause();
    EXPECT_EQ(r.connection.wakeUp, std::nullopt);
    r.elapse(10.0);
    EXPECT_TRUE(r.events.empty());
    // Resumed, counting from the resume: one quiet check is no loss, the second is.
    ASSERT_TRUE(r.machine.resume());
    r.elapse(0.1);
    EXPECT_TRUE(r.events.empty());
    r.elapse(0.1);
    EXPECT_EQ(r.events, (std::vector<Event>{Event::deviceLost}));
    EXPECT_EQ(r.machine.failure(), "stalled");
    EXPECT_EQ(r.machine.state(), StreamState::retrying);
}

TEST(ReconnectingStream, WithoutAWatchdogASilentOpenStreamIsNoLoss) {
    Rig r(kUnwatched);
    r.startOpen();
    EXPECT_EQ(r.connection.wakeUp, std::nullopt);
    r.elapse(60.0);
    EXPECT_TRUE(r.events.empty());
    EXPECT_TRUE(r.machine.isRunning());
}

TEST(ReconnectingStream, CloseEndsEveryStateAndLateReportsChangeNothing) {
    struct Case {
        const char* name;
        std::deque<Answer> answers;
        double elapse; // after the start
    };
    const Case cases[] = {
        {"open", {Answer::ready}, 0.0},
        {"retrying", {Answer::refused}, 0.0},
        {"a retry's open in flight", {Answer::refused, Answer::silent}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.connection.answers = c.answers;
        r.start();
        r.elapse(c.elapse);
        r.machine.close();
        EXPECT_EQ(r.machine.state(), StreamState::closed);
        EXPECT_EQ(r.connection.disposals, 1);
        EXPECT_EQ(r.connection.wakeUp, std::nullopt);
        EXPECT_FALSE(r.machine.isRunning());
        const std::size_t events = r.events.size();
        r.machine.opened();
        r.machine.failed("late");
        r.elapse(5.0);
        EXPECT_EQ(r.machine.state(), StreamState::closed);
        EXPECT_EQ(r.events.size(), events);
        // And a closed output starts afresh.
        r.connection.answers = {Answer::ready};
        EXPECT_TRUE(r.start());
        EXPECT_EQ(r.events.size(), events);
    }
}

TEST(ReconnectingStream, AWakeUpBeforeItsTimeOnlyAsksAgain) {
    Rig r;
    r.connection.answers = {Answer::refused};
    EXPECT_FALSE(r.start());
    ASSERT_EQ(r.connection.wakeUp, 100.5);
    // The worker's timer and the clock disagree by a little: the retry is not due yet.
    r.connection.wakeUp.reset();
    r.clock.set(100.4999);
    r.machine.onWakeUp();
    EXPECT_EQ(r.connection.opens, 1);
    EXPECT_EQ(r.connection.wakeUp, 100.5);
}

} // namespace
} // namespace kivo
