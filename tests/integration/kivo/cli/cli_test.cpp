// Guards the command line's promises to its users: every command and option is discoverable,
// bad usage and malformed traces fail with one line and a meaningful status, never a crash.
#include "KivoProcess.h"
#include "support/kivo_test/CaseNames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <string>
#include <vector>

namespace kivo::test {
namespace {

class KivoCli : public testing::Test {
protected:
    TempDir dir;
};

TEST_F(KivoCli, HelpListsEveryCommandAndOption) {
    const auto result = runKivo({"--help"}, dir.path());
    EXPECT_EQ(result.status, 0);
    for (const char* word :
         {"replay", "demo", "--render", "--pulses", "--settings", "--resources", "--version"}) {
        EXPECT_NE(result.out.find(word), std::string::npos) << word;
    }
    const auto replayHelp = runKivo({"replay", "--help"}, dir.path());
    EXPECT_EQ(replayHelp.status, 0);
    EXPECT_NE(replayHelp.out.find("Usage: kivo replay TRACE.jsonl"), std::string::npos);
}

TEST_F(KivoCli, VersionShowsTheVersionAndBuildNumber) {
    const auto result = runKivo({"--version"}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.starts_with("kivo ")) << result.out;
    EXPECT_NE(result.out.find("(build "), std::string::npos) << result.out;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1);
}

TEST_F(KivoCli, TheTrayWithoutADisplayExitsOneWithOneLine) {
    // No display named at all, and one named that no server answers at.
    const std::vector<std::map<std::string, std::string>> environments{
        {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}},
        {{"DISPLAY", ":65000"}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}},
    };
    for (const auto& environment : environments) {
        const auto result = runKivo({}, dir.path(), environment);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_TRUE(result.err.starts_with("kivo: ")) << result.err;
        EXPECT_NE(result.err.find("display"), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    const auto help = runKivo({"--help"}, dir.path());
    EXPECT_NE(help.out.find("run the tray application"), std::string::npos) << help.out;
}

struct BadUsage {
    std::vector<std::string> args;
    int status;
    const char* message;
};

TEST_F(KivoCli, BadUsageGivesOneLineAndAStatus) {
    const std::vector<BadUsage> cases{
        {{"--bogus"}, 2, "kivo: unknown option '--bogus'"},
        {{"frobnicate"}, 2, "kivo: unknown command 'frobnicate'"},
        {{"replay"}, 2, "kivo replay: missing TRACE.jsonl"},
        {{"replay", "a.jsonl", "b.jsonl"}, 2, "kivo replay: unexpected argument 'b.jsonl'"},
        {{"replay", "a.jsonl", "--render"}, 2, "kivo replay: option '--render' needs a value"},
        {{"replay", "a.jsonl", "--loud"}, 2, "kivo replay: unknown option '--loud'"},
        {{"demo", "extra"}, 2, "kivo demo: unexpected argument 'extra'"},
        {{"replay", "missing.jsonl"}, 1, "kivo: cannot read trace missing.jsonl:"},
        {{"replay", "/proc/self/mem", "--render", "out.wav"},
         1,
         "kivo: cannot read trace /proc/self/mem: read error"},
        {{"replay", "empty.jsonl", "--render", "out.wav", "--max-duration", "0"},
         2,
         "kivo replay: --max-duration needs a positive number of seconds"},
        {{"replay", "empty.jsonl", "--render", "out.wav", "--max-duration", "inf"},
         2,
         "kivo replay: --max-duration needs a positive number of seconds"},
        {{"replay", "."}, 1, "kivo: cannot read trace .: it is a directory"},
        {{"replay", "empty.jsonl", "--render", "no-dir/out.wav"},
         1,
         "kivo: cannot write no-dir/out.wav:"},
        {{"replay", "empty.jsonl", "--render", "out.wav", "--pulses", "no-dir/p.jsonl"},
         1,
         "kivo: cannot write pulses no-dir/p.jsonl:"},
        {{"replay", "empty.jsonl", "--render", "out.wav", "--settings", "no.conf"},
         1,
         "kivo: cannot read settings no.conf:"},
        {{"replay", "empty.jsonl", "--resources", "no-dir"},
         1,
         "kivo replay: resource directory 'no-dir' does not exist"},
    };
    writeFile(dir.path() / "empty.jsonl", "");
    for (const auto& c : cases) {
        const auto result = runKivo(c.args, dir.path());
        EXPECT_EQ(result.status, c.status) << c.message;
        EXPECT_TRUE(result.err.starts_with(c.message)) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        // Nothing is rendered when the replay cannot be done as asked.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.wav")) << c.message;
    }
}

TEST_F(KivoCli, AMalformedTraceNamesFileLineAndReasonWithStatusTwo) {
    writeFile(dir.path() / "broken.jsonl", "{\"t\":0,\"kind\":\"leftMouseDown\",\"clickState\":1}\n"
                                           "{\"t\":0.1,\"kind\":\"leftMouseUp\"}\n"
                                           "{\"t\":0.05,\"kind\":\"rightMouseDown\"}\n");
    const auto result = runKivo(
        {"replay", "broken.jsonl", "--render", "out.wav", "--pulses", "pulses.jsonl"}, dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "kivo: broken.jsonl:3: time goes backwards (t 0.05 after 0.1)\n");
    // Nothing was played or written.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.wav"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pulses.jsonl"));
}

// Every file in the directory but the runner's own stdout / stderr, with its content.
std::map<std::string, std::string> filesIn(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name != ".stdout" && name != ".stderr") {
            files[name] = entry.is_symlink() ? "-> " + std::filesystem::read_symlink(entry).string()
                                             : readWholeFile(entry.path());
        }
    }
    return files;
}

const std::string kClickTrace = "{\"t\":0,\"kind\":\"rightMouseDown\"}\n";

TEST_F(KivoCli, AnOutputThatIsAnInputOrTheOtherOutputIsRefusedAndNothingIsTouched) {
    writeFile(dir.path() / "click.jsonl", kClickTrace);
    writeFile(dir.path() / "user.conf", "[General]\n");
    std::filesystem::create_symlink("click.jsonl", dir.path() / "link.jsonl");
    std::filesystem::create_hard_link(dir.path() / "user.conf", dir.path() / "hard.conf");
    const auto before = filesIn(dir.path());
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases{
        {{"--render", "click.jsonl"}, "kivo replay: the trace and --render are the same file"},
        {{"--render", "link.jsonl"}, "kivo replay: the trace and --render are the same file"},
        {{"--render", "o.wav", "--pulses", "./o.wav"},
         "kivo replay: --render and --pulses are the same file"},
        {{"--render", "o.wav", "--pulses", "../" + dir.path().filename().string() + "/click.jsonl"},
         "kivo replay: the trace and --pulses are the same file"},
        {{"--render", "hard.conf", "--settings", "user.conf"},
         "kivo replay: --settings and --render are the same file"},
        {{"--pulses", "user.conf", "--settings", "hard.conf"},
         "kivo replay: --settings and --pulses are the same file"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"replay", "click.jsonl"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = runKivo(args, dir.path());
        EXPECT_EQ(result.status, 2) << c.message << "\n" << result.err;
        EXPECT_TRUE(result.err.starts_with(c.message)) << result.err;
        EXPECT_EQ(filesIn(dir.path()), before) << c.message;
    }
}

TEST_F(KivoCli, AFailedWriteLeavesTheOldFilesAsTheyWereAndNoPartialFile) {
    // A file size limit of 100 kB stands for a full disk: the render needs 2 MB.
    writeFile(dir.path() / "long.jsonl", "{\"t\":0,\"kind\":\"rightMouseDown\"}\n"
                                         "{\"t\":10,\"kind\":\"rightMouseDown\"}\n");
    writeFile(dir.path() / "out.wav", "the render of yesterday");
    writeFile(dir.path() / "out.pulses", "the pulses of yesterday");
    const auto before = filesIn(dir.path());
    const auto result = runProgram("/usr/bin/prlimit",
                                   {"--fsize=100000", KIVO_EXECUTABLE, "replay", "long.jsonl",
                                    "--render", "out.wav", "--pulses", "out.pulses"},
                                   dir.path());
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("kivo: cannot write out.wav: "), std::string::npos) << result.err;
    EXPECT_EQ(filesIn(dir.path()), before);
}

TEST_F(KivoCli, ATraceLongerThanTheMaximumDurationIsRefusedBeforeRendering) {
    // 70 minutes: past the default hour. An hour would be 660 MiB of WAV.
    writeFile(dir.path() / "far.jsonl", "{\"t\":4200,\"kind\":\"rightMouseDown\"}\n");
    writeFile(dir.path() / "short.jsonl", "{\"t\":2,\"kind\":\"rightMouseDown\"}\n");
    const auto far = runKivo({"replay", "far.jsonl", "--render", "out.wav"}, dir.path());
    EXPECT_EQ(far.status, 2);
    EXPECT_EQ(far.err, "kivo replay: far.jsonl lasts 4200 s, longer than --max-duration 3600 s; "
                       "give a larger --max-duration to render it\n");
    const auto shorter = runKivo(
        {"replay", "short.jsonl", "--render", "out.wav", "--max-duration", "1.5"}, dir.path());
    EXPECT_EQ(shorter.status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.wav"));
    const auto allowed = runKivo(
        {"replay", "short.jsonl", "--render", "out.wav", "--max-duration", "2"}, dir.path());
    EXPECT_EQ(allowed.status, 0) << allowed.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "out.wav"));
    // A maximum as far as the trace: the render starts and ends at the first failed write.
    writeFile(dir.path() / "farthest.jsonl", "{\"t\":1e300,\"kind\":\"rightMouseDown\"}\n");
    const auto farthest =
        runKivo({"replay", "farthest.jsonl", "--render", "/dev/full", "--max-duration", "1e301"},
                dir.path());
    EXPECT_EQ(farthest.status, 1);
    EXPECT_NE(farthest.err.find("kivo: cannot write /dev/full: "), std::string::npos)
        << farthest.err;
}

TEST_F(KivoCli, ANewRenderGetsTheUsualModeAndAReplacedOneKeepsItsOwn) {
    writeFile(dir.path() / "click.jsonl", kClickTrace);
    writeFile(dir.path() / "mine.wav", "old");
    std::filesystem::permissions(dir.path() / "mine.wav", std::filesystem::perms(0640));
    ASSERT_EQ(runKivo({"replay", "click.jsonl", "--render", "mine.wav", "--pulses", "new.jsonl"},
                      dir.path())
                  .status,
              0);
    const auto mode = [&](const char* name) {
        return static_cast<int>(std::filesystem::status(dir.path() / name).permissions());
    };
    EXPECT_EQ(mode("mine.wav"), 0640);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mode("new.jsonl"), static_cast<int>(0666 & ~mask));
    EXPECT_NE(readWholeFile(dir.path() / "mine.wav"), "old");
}

TEST_F(KivoCli, AFileReplacedByRootKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user (CI runs as root)";
    }
    writeFile(dir.path() / "click.jsonl", kClickTrace);
    const auto target = dir.path() / "theirs.wav";
    writeFile(target, "old");
    ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
    ASSERT_EQ(runKivo({"replay", "click.jsonl", "--render", "theirs.wav"}, dir.path()).status, 0);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321U);
    EXPECT_EQ(info.st_gid, 4322U);
    EXPECT_NE(readWholeFile(target), "old");
}

TEST_F(KivoCli, ASettingsFileThatIsNotSettingsIsNamedInOneLineAndTheDefaultsPlay) {
    writeFile(dir.path() / "click.jsonl", kClickTrace);
    writeFile(dir.path() / "photo.conf", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    const auto result = runKivo(
        {"replay", "click.jsonl", "--render", "out.wav", "--settings", "photo.conf"}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string line = "[Purlo] Settings file ignored: photo.conf holds binary data, not "
                             "settings — using the defaults.\n";
    const auto at = result.err.find(line);
    EXPECT_NE(at, std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(line, at + 1), std::string::npos) << result.err;
}

class KivoStopSignal : public testing::TestWithParam<int> {
protected:
    TempDir dir;
};

TEST_P(KivoStopSignal, EndsARenderWithoutLeavingAnyPartOfIt) {
    // Close to an hour of trace: seconds of work, so the signal comes mid-render.
    writeFile(dir.path() / "long.jsonl", "{\"t\":0,\"kind\":\"rightMouseDown\"}\n"
                                         "{\"t\":3500,\"kind\":\"rightMouseDown\"}\n");
    writeFile(dir.path() / "out.wav", "the render of yesterday");
    const auto before = filesIn(dir.path());
    const auto running = startKivo(
        {"replay", "long.jsonl", "--render", "out.wav", "--pulses", "p.jsonl"}, dir.path());
    // The pipeline is up once the touchpad stand-in reports; the render starts right after.
    ASSERT_TRUE(waitForText(dir.path() / ".stderr", "gesture detector started", running));
    ::kill(running.pid, GetParam());
    const auto result = finishProgram(running);
    EXPECT_EQ(result.status, 128 + GetParam()) << result.err;
    EXPECT_NE(result.err.find("kivo: stopped by SIG"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("out.wav was not written"), std::string::npos) << result.err;
    EXPECT_EQ(filesIn(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(KivoCli, KivoStopSignal, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         SignalName());

TEST_F(KivoCli, ASecondSignalEndsARenderAtOnceAndLeavesNoTemporaryFile) {
    writeFile(dir.path() / "long.jsonl", "{\"t\":0,\"kind\":\"rightMouseDown\"}\n"
                                         "{\"t\":3500,\"kind\":\"rightMouseDown\"}\n");
    writeFile(dir.path() / "out.wav", "the render of yesterday");
    // Names only: a left-over partial render would fill the failure message with audio.
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& [name, content] : filesIn(dir.path())) {
            found.push_back(name);
        }
        return found;
    };
    const auto before = names();
    const auto running = startKivo(
        {"replay", "long.jsonl", "--render", "out.wav", "--pulses", "p.jsonl"}, dir.path());
    // Both outputs' temporary files exist once the pipeline is up.
    ASSERT_TRUE(waitForText(dir.path() / ".stderr", "gesture detector started", running));
    ASSERT_EQ(names().size(), before.size() + 2);
    // Both signals pending before the signal thread looks: it takes SIGINT as the request to
    // stop and SIGTERM, read right after, as the second one, which ends the process at once.
    ::kill(running.pid, SIGSTOP);
    ::kill(running.pid, SIGINT);
    ::kill(running.pid, SIGTERM);
    ::kill(running.pid, SIGCONT);
    const auto result = finishProgram(running);
    // Ended by SIGTERM; 130 if the render noticed the first signal and finished before.
    EXPECT_TRUE(result.status == 128 + SIGTERM || result.status == 128 + SIGINT) << result.status;
    EXPECT_EQ(names(), before);
    EXPECT_EQ(readWholeFile(dir.path() / "out.wav"), "the render of yesterday");
}

TEST_F(KivoCli, LivePlaybackWithoutASoundDeviceSaysSoAndPointsToRender) {
    // No sound server: the pulse address names a socket nobody listens on, in a private
    // runtime directory.
    const auto runtime = dir.path() / "runtime";
    std::filesystem::create_directories(runtime);
    writeFile(dir.path() / "click.jsonl", "{\"t\":0,\"kind\":\"rightMouseDown\"}\n");
    const auto result = runKivo({"replay", "click.jsonl"}, dir.path(),
                                {{"XDG_RUNTIME_DIR", runtime.string()},
                                 {"PULSE_SERVER", "unix:" + (runtime / "no-server").string()},
                                 {"HOME", dir.path().string()}});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("kivo replay: no sound device could be opened; use --render "
                              "OUT.wav to render to a file\n"),
              std::string::npos)
        << result.err;
}

} // namespace
} // namespace kivo::test
