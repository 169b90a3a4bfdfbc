// Guards the detector's thread model: one input thread per start, start blocking until the
// source is installed or failed, stop returning only after the stopped line with no callback
// after it, and the handlers running on the input thread, replaced only between runs.

#include "core/input/GlobalInputDetector.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/ScriptedInputSource.h"

#include <gtest/gtest.h>
#include <pthread.h>

namespace kivo {
namespace {

constexpr const char* kStarted = "[Purlo] Input listener started on background thread.";
constexpr const char* kFailed =
    "[Purlo] Failed to start the input listener (no read access to the input devices?).";
constexpr const char* kStopped = "[Purlo] Input listener stopped.";

class DetectorTest : public ::testing::Test {
protected:
    test::FakeClock clock;
    test::CapturingLog log;
    test::ScriptedInputSource source;
    GlobalInputDetector detector{source, clock, log, "io.kivo.Kivo.InputTap"};
};

TEST_F(DetectorTest, StartTwiceInstallsOnceOnOneThreadThatIsNotTheCaller) {
    EXPECT_EQ(detector.state(), DetectorState::stopped);
    ASSERT_TRUE(detector.start());
    EXPECT_TRUE(detector.start());
    EXPECT_TRUE(detector.isRunning());
    EXPECT_EQ(detector.state(), DetectorState::running);
    EXPECT_TRUE(detector.hasSource());
    EXPECT_EQ(source.installs(), 1);
    ASSERT_EQ(source.installThreads().size(), 1U);
    EXPECT_NE(source.installThreads()[0], gettid());
    EXPECT_EQ(log.lines(), std::vector<std::string>{kStarted});
}

TEST_F(DetectorTest, CallbacksRunOnTheNamedInputThread) {
    pid_t callbackThread = 0;
    char osName[16] = {};
    detector.setHandlers({}, [&](const InteractionEvent&) {
        callbackThread = gettid();
        pthread_getname_np(pthread_self(), osName, sizeof osName);
    });
    ASSERT_TRUE(detector.start());
    source.push(RawKey{1, 57, 1});
    source.waitDispatched();
    EXPECT_EQ(callbackThread, source.installThreads().at(0));
    EXPECT_STREQ(osName, "Kivo.InputTap");
    EXPECT_EQ(detector.threadName(), "io.kivo.Kivo.InputTap");
}

TEST_F(DetectorTest, StopReturnsAfterTheStoppedLineAndNoCallbackFollows) {
    std::atomic<int> calls{0};
    detector.setHandlers([&](const ScrollEvent&) { ++calls; }, {});
    ASSERT_TRUE(detector.start());
    source.push(RawScroll{1, ScrollSourceKind::wheel, 15, 0, 120, 0, false});
    source.waitDispatched();
    detector.stop();
    EXPECT_EQ(log.lines().back(), kStopped);
    EXPECT_EQ(source.uninstalls(), 1);
    EXPECT_FALSE(detector.isRunning());
    EXPECT_EQ(detector.state(), DetectorState::stopped);
    // Events that arrive after stop find no thread and no installed sink.
    source.push(RawScroll{1, ScrollSourceKind::wheel, 15, 0, 120, 0, false});
    EXPECT_EQ(calls.load(), 1);
    detector.stop(); // while stopped: nothing
    EXPECT_EQ(source.uninstalls(), 1);
}

TEST_F(DetectorTest, FailedInstallLogsOnceAndALaterStartSucceedsOnAFreshThread) {
    source.installSucceeds = false;
    EXPECT_FALSE(detector.start());
    EXPECT_FALSE(detector.isRunning());
    EXPECT_EQ(detector.state(), DetectorState::stopped);
    const std::vector<std::string> failed = {"[Purlo] Input source scripted failed: no device",
                                             kFailed};
    EXPECT_EQ(log.lines(), failed);

    source.installSucceeds = true;
    ASSERT_TRUE(detector.start());
    ASSERT_EQ(source.installThreads().size(), 2U);
    EXPECT_NE(source.installThreads()[0], source.installThreads()[1]);
    EXPECT_EQ(log.lines().back(), kStarted);
}

TEST_F(DetectorTest, RestartAfterStopUsesANewThreadAndForgetsHeldKeys) {
    std::vector<InteractionEvent> seen;
    detector.setHandlers({}, [&](const InteractionEvent& e) { seen.push_back(e); });
    ASSERT_TRUE(detector.start());
    source.push(RawKey{1, 42, 1}); // Shift down, then the detector stops
    source.waitDispatched();
    detector.stop();
    ASSERT_TRUE(detector.start());
    source.push(RawKey{1, 54, 1}); // right Shift: the old left Shift is not held any more
    source.push(RawKey{1, 54, 0});
    source.waitDispatched();
    EXPECT_EQ(seen.size(), 2U);
    EXPECT_EQ(source.installs(), 2);
}

TEST_F(DetectorTest, HandlersSetWhileStoppedServeTheNextStartAndEmptyOnesDropEvents) {
    int first = 0;
    int second = 0;
    detector.setHandlers({}, [&](const InteractionEvent&) { ++first; });
    ASSERT_TRUE(detector.start());
    source.push(RawKey{1, 30, 1});
    source.waitDispatched();
    detector.stop();
    detector.setHandlers({}, [&](const InteractionEvent&) { ++second; });
    ASSERT_TRUE(detector.start());
    source.push(RawKey{1, 30, 1});
    source.waitDispatched();
    detector.stop();
    detector.setHandlers({}, {});
    ASSERT_TRUE(detector.start());
    source.push(RawKey{1, 30, 1});
    source.waitDispatched();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(DetectorTest, ASourceThatDiesEndsTheThreadAndStopStillReturns) {
    ASSERT_TRUE(detector.start());
    source.failAfterDispatch = true;
    source.push(RawKey{1, 30, 1});
    source.waitUninstalled();
    EXPECT_FALSE(detector.hasSource());
    EXPECT_TRUE(detector.isRunning()); // until stop, as the application expects
    detector.stop();
    EXPECT_EQ(source.uninstalls(), 1);
}

TEST_F(DetectorTest, RestartIfSourceLostRepairsOnlyADeadSource) {
    ASSERT_TRUE(detector.start());
    EXPECT_FALSE(detector.restartIfSourceLost()); // alive: left alone
    EXPECT_EQ(source.installs(), 1);

    source.failAfterDispatch = true;
    source.push(RawKey{1, 30, 1});
    source.waitUninstalled();
    source.failAfterDispatch = false;
    EXPECT_TRUE(detector.restartIfSourceLost());
    EXPECT_TRUE(detector.hasSource());
    EXPECT_EQ(source.installs(), 2);
    ASSERT_EQ(source.installThreads().size(), 2U);
    EXPECT_NE(source.installThreads()[0], source.installThreads()[1]);
}

TEST(DetectorThreadName, KeepsFifteenBytesAndTheSuffix) {
    EXPECT_EQ(GlobalInputDetector::shortThreadName("io.kivo.Kivo.InputTap"), "Kivo.InputTap");
    EXPECT_EQ(GlobalInputDetector::shortThreadName("a.InputTap"), "a.InputTap");
    EXPECT_EQ(GlobalInputDetector::shortThreadName("org.example.Application.InputTap"),
              "Applic.InputTap");
    EXPECT_EQ(GlobalInputDetector::shortThreadName("noDotsAtAllInHere.InputTap"),
              "noDots.InputTap");
}

TEST(DetectorStateNames, NameEveryState) {
    EXPECT_STREQ(toString(DetectorState::stopped), "stopped");
    EXPECT_STREQ(toString(DetectorState::starting), "starting");
    EXPECT_STREQ(toString(DetectorState::running), "running");
    EXPECT_STREQ(toString(DetectorState::stopping), "stopping");
}

} // namespace
} // namespace kivo
