// Guards `kivo record` on the X11 source: what XTest injects must land in the trace file in
// order, key codes reduced to their sound kind unless asked otherwise, and Ctrl-C must end the
// recording with every line written and exit status 0.

#include "XTestInjector.h"
#include "XvfbServer.h"
#include "core/audio/library/SoundNames.h"
#include "core/settings/SoundSettings.h"
#include "core/trace/TraceReader.h"
#include "integration/kivo/cli/RenderHarness.h"
#include "support/kivo_test/CaseNames.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kivo {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `kivo record` as a child process with its stderr on a pipe.
class Recorder {
public:
    Recorder(const std::string& display, const std::string& trace, bool includeKeys) {
        int err[2];
        if (pipe(err) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(err[1], STDERR_FILENO);
            close(err[0]);
            close(err[1]);
            setenv("DISPLAY", display.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            std::vector<const char*> argv = {KIVO_EXECUTABLE, "record", trace.c_str(), "--source",
                                             "xinput2"};
            if (includeKeys) {
                argv.push_back("--include-keys");
            }
            argv.push_back(nullptr);
            execv(KIVO_EXECUTABLE, const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        close(err[1]);
        errFd_ = err[0];
    }
    ~Recorder() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (errFd_ >= 0) {
            close(errFd_);
        }
    }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Reads stderr until a line containing `text` (true) or end of file (false).
    bool waitForLine(const std::string& text) {
        std::string line;
        char c = 0;
        while (read(errFd_, &c, 1) == 1) {
            stderr_ += c;
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line.find(text) != std::string::npos) {
                return true;
            }
            line.clear();
        }
        return false;
    }
    // Sends Ctrl-C's signal (or `signal`) and returns the exit status.
    int interrupt(int signal = SIGINT) {
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        waitForLine("\x01"); // drain the rest
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& output() const { return stderr_; }

private:
    pid_t pid_ = -1;
    int errFd_ = -1;
    std::string stderr_;
};

// Blocks until `path` contains `text`, woken by inotify on every write to it.
void waitForText(const std::string& path, const std::string& text) {
    const int watch = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(watch, path.c_str(), IN_MODIFY);
    while (readFile(path).find(text) == std::string::npos) {
        char buffer[4096];
        if (read(watch, buffer, sizeof buffer) <= 0) {
            break;
        }
    }
    close(watch);
}

class RecordCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(server.display().empty());
        ASSERT_TRUE(inject.connected());
        char dir[] = "/tmp/kivo-record-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        directory = dir;
        trace = directory + "/trace.jsonl";
    }
    void TearDown() override {
        std::remove(trace.c_str());
        rmdir(directory.c_str());
    }

    // Types Q and Space, scrolls a notch, drags, and ends with a right click.
    void play() {
        for (unsigned code : {16U, 57U}) {
            inject.key(code, true);
            inject.key(code, false);
        }
        inject.click(4);
        inject.button(1, true);
        waitForText(trace, "leftMouseDown"); // the source reads motion from the press on
        inject.move(12, 0);
        inject.move(12, 0);
        inject.button(1, false);
        inject.click(3);
    }

    std::vector<TraceEvent> record(bool includeKeys, int& status, int signal = SIGINT) {
        Recorder recorder(server.display(), trace, includeKeys);
        EXPECT_TRUE(recorder.waitForLine("recording from xinput2")) << recorder.output();
        play();
        waitForText(trace, "rightMouseDown");
        status = recorder.interrupt(signal);
        EXPECT_NE(recorder.output().find("events written to"), std::string::npos)
            << recorder.output();
        std::istringstream in(readFile(trace));
        auto read = readTrace(in);
        EXPECT_TRUE(read) << read.error();
        return read ? std::move(read->events) : std::vector<TraceEvent>();
    }

    test::XvfbServer server;
    test::XTestInjector inject{server.display()};
    std::string directory;
    std::string trace;
};

TEST_F(RecordCommandTest, WritesWhatWasInjectedWithKeysReducedToTheirKind) {
    int status = -1;
    const std::vector<TraceEvent> events = record(false, status);
    EXPECT_EQ(status, 0);
    std::vector<TraceEvent::Kind> kinds;
    for (const TraceEvent& e : events) {
        if (kinds.empty() || kinds.back() != e.kind || e.kind != TraceEvent::Kind::mouseDragged) {
            kinds.push_back(e.kind);
        }
    }
    const std::vector<TraceEvent::Kind> expected = {
        TraceEvent::Kind::keyDown,        TraceEvent::Kind::keyUp,
        TraceEvent::Kind::keyDown,        TraceEvent::Kind::keyUp,
        TraceEvent::Kind::scroll,         TraceEvent::Kind::leftMouseDown,
        TraceEvent::Kind::mouseDragged,   TraceEvent::Kind::leftMouseUp,
        TraceEvent::Kind::rightMouseDown,
    };
    ASSERT_EQ(kinds, expected);
    EXPECT_EQ(events[0].interaction.keyCode, 30); // Q is an ordinary key: recorded as A
    EXPECT_EQ(events[1].interaction.keyCode, 30); // and so is its release
    EXPECT_EQ(events[2].interaction.keyCode, 57); // Space keeps its kind
    EXPECT_EQ(events[3].interaction.keyCode, 57);
    EXPECT_DOUBLE_EQ(events[4].scroll.lineDelta, 1.0);
    for (std::size_t i = 1; i < events.size(); ++i) {
        EXPECT_GE(events[i].t, events[i - 1].t);
    }
}

TEST_F(RecordCommandTest, IncludeKeysKeepsTheRealKeyCodesInAFileOnlyItsOwnerCanRead) {
    // An old trace readable by everyone must not stay so once it holds what was typed.
    { std::ofstream(trace) << "old\n"; }
    chmod(trace.c_str(), 0644);
    int status = -1;
    const std::vector<TraceEvent> events = record(true, status);
    EXPECT_EQ(status, 0);
    ASSERT_GE(events.size(), 2U);
    EXPECT_EQ(events[0].interaction.keyCode, 16); // Q
    // Evdev codes, and the version line says so.
    EXPECT_EQ(readFile(trace).rfind("{\"version\":2}\n", 0), 0U);
    struct stat info {};
    ASSERT_EQ(stat(trace.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
}

// A terminal closing (SIGHUP) or a service manager stopping it (SIGTERM) ends a recording as
// Ctrl-C does: every line written, status 0.
class RecordStopSignalTest : public RecordCommandTest, public ::testing::WithParamInterface<int> {};

TEST_P(RecordStopSignalTest, EndsTheRecordingAsCtrlCDoes) {
    int status = -1;
    const std::vector<TraceEvent> events = record(false, status, GetParam());
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, TraceEvent::Kind::rightMouseDown);
}

INSTANTIATE_TEST_SUITE_P(RecordCommandTest, RecordStopSignalTest,
                         ::testing::Values(SIGTERM, SIGHUP), test::SignalName());

TEST_F(RecordCommandTest, AFailedStartKeepsTheOldTraceAndBadOptionsAreRefused) {
    { std::ofstream(trace) << "precious\n"; }
    const test::TempDir work; // the runner's stdout / stderr files
    const test::ProcessResult noServer =
        test::runKivo({"record", trace, "--source", "xinput2"}, work.path(),
                      {{"DISPLAY", ":9999999"}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(noServer.status, 1) << noServer.err;
    EXPECT_NE(noServer.err.find("Failed to start the input listener"), std::string::npos);
    EXPECT_EQ(readFile(trace), "precious\n");

    const test::ProcessResult badSource =
        test::runKivo({"record", trace, "--source", "mouse"}, work.path());
    EXPECT_EQ(badSource.status, 2);
    const test::ProcessResult badDuration =
        test::runKivo({"record", trace, "--duration", "soon"}, work.path());
    EXPECT_EQ(badDuration.status, 2);
    EXPECT_EQ(readFile(trace), "precious\n");
}

// The recorded trace is a real input to the pipeline: replayed offline it sounds the space key
// at the moment the press was recorded.
TEST_F(RecordCommandTest, ARecordedSpacePressRendersAsTheSpaceSoundAtItsTime) {
    std::vector<TraceEvent> events;
    {
        Recorder recorder(server.display(), trace, false);
        ASSERT_TRUE(recorder.waitForLine("recording from xinput2")) << recorder.output();
        inject.key(57, true);
        inject.key(57, false);
        waitForText(trace, "keyUp");
        ASSERT_EQ(recorder.interrupt(), 0) << recorder.output();
        std::istringstream in(readFile(trace));
        events = readTrace(in).value_or(Trace{}).events;
    }
    ASSERT_EQ(events.size(), 2U);
    ASSERT_EQ(events[0].interaction, InteractionEvent::keyDown(57, false));
    ASSERT_EQ(events[1].interaction, InteractionEvent::keyUp(57)); // silent: the default
                                                                   // plays no built-in release

    test::TempDir dir;
    const test::Rendered rendered = test::renderTrace(dir, readFile(trace));
    ASSERT_EQ(rendered.process.status, 0) << rendered.process.err;
    const SoundSettings defaults;
    std::vector<std::vector<float>> spaces;
    for (int i = 1; i <= variantCount(KeySoundKind::space); ++i) {
        spaces.push_back(test::shippedSample(std::string(token(KeySoundKind::space)) + "_" +
                                             std::string(sampleKey(defaults.typingProfile)) + "_" +
                                             std::to_string(i)));
    }
    const std::size_t start = test::startFrame(events[0].t);
    EXPECT_TRUE(test::silentBetween(rendered.samples, 0, start));
    const auto fit = test::bestFit(rendered.samples, start, spaces);
    EXPECT_LT(fit.second.residual, 1e-3) << "at " << events[0].t;
    EXPECT_GT(fit.second.gain, 0.0);
}

} // namespace
} // namespace kivo
