// Guards the command line's promises to its users: every command and option is discoverable,
// bad usage and malformed traces fail with one line and a meaningful status, never a crash.
#include "KivoProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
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
