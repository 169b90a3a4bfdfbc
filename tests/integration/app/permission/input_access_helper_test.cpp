// Guards the privileged input-access helper: it must refuse every argument but "pointer" or
// "keyboard" and every caller polkit did not authorise, write its rule so that udev never sees
// a partial file, pass nothing of its environment on, and re-trigger the input devices.
// Runs the helper's test build directly (not through pkexec) against its fixed test root.

#include "app/permission/InputAccessProtocol.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace kivo {
namespace {

namespace fs = std::filesystem;
using namespace kivo::input_access;

const fs::path kRoot = KIVO_HELPER_TEST_ROOT;
const fs::path kRules = kRoot / "etc/udev/rules.d";

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string shippedRule(const char* fileName) {
    return readFile(fs::path(KIVO_RESOURCE_DIR) / "udev" / fileName);
}

struct HelperRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the helper's test build with exactly these arguments and this environment; with a
// `fileSizeLimit` (bytes), under that limit (prlimit --fsize, as `ulimit -f` sets it).
HelperRun runHelper(const std::vector<std::string>& arguments, const std::vector<std::string>& env,
                    std::optional<unsigned> fileSizeLimit = std::nullopt) {
    const fs::path outPath = kRoot.parent_path() / "helper-stdout";
    const fs::path errPath = kRoot.parent_path() / "helper-stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const std::string limit = "--fsize=" + std::to_string(fileSizeLimit.value_or(0));
    const char* program = fileSizeLimit ? "/usr/bin/prlimit" : KIVO_HELPER_TEST_BUILD;
    std::vector<char*> argv{const_cast<char*>(program)};
    if (fileSizeLimit) {
        argv.push_back(const_cast<char*>(limit.c_str()));
        argv.push_back(const_cast<char*>(KIVO_HELPER_TEST_BUILD));
    }
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : env) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    pid_t child = 0;
    HelperRun run;
    if (posix_spawn(&child, program, &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

// A uid that names a user on any Debian machine, and one that names nobody.
std::string validUid() {
    const passwd* nobody = getpwnam("nobody");
    return std::to_string(nobody != nullptr ? nobody->pw_uid : 65534);
}
std::string unknownUid() {
    for (uid_t uid = 4000000000u;; --uid) {
        if (getpwuid(uid) == nullptr) {
            return std::to_string(uid);
        }
    }
}

std::vector<std::string> authorised() {
    return {"PKEXEC_UID=" + validUid(), "KIVO_INPUT_ACCESS_TEST_EUID=0"};
}

bool isOneLine(const std::string& text) {
    return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

class InputAccessHelper : public testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(kRoot);
        fs::create_directories(kRoot);
    }
    void TearDown() override { fs::remove_all(kRoot); }

    static std::string udevadmCalls() { return readFile(kRoot / "udevadm-calls"); }
    static std::vector<std::string> ruleDirectory() {
        std::vector<std::string> names;
        if (fs::is_directory(kRules)) {
            for (const auto& entry : fs::directory_iterator(kRules)) {
                names.push_back(entry.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

constexpr const char* kTrigger = "control --reload\n"
                                 "trigger --subsystem-match=input --action=change\n";

TEST_F(InputAccessHelper, RefusesAnyArgumentButPointerOrKeyboard) {
    const std::vector<std::vector<std::string>> refused = {{},
                                                           {""},
                                                           {"mouse"},
                                                           {"Pointer"},
                                                           {"pointer "},
                                                           {" keyboard"},
                                                           {"pointer\n"},
                                                           {"--help"},
                                                           {"pointer", "keyboard"},
                                                           {"keyboard", "pointer"},
                                                           {"pointer", ""},
                                                           {"../keyboard"}};
    for (const auto& arguments : refused) {
        const HelperRun run = runHelper(arguments, authorised());
        EXPECT_EQ(run.status, kUsage) << testing::PrintToString(arguments);
        EXPECT_EQ(run.err,
                  "kivo-input-access: expected exactly one argument, pointer or keyboard\n");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(ruleDirectory().empty());
    EXPECT_EQ(udevadmCalls(), "");
}

TEST_F(InputAccessHelper, RefusesACallerPolkitDidNotAuthorise) {
    const std::vector<std::optional<std::string>> refused = {std::nullopt,
                                                             "",
                                                             "0",
                                                             "00",
                                                             "abc",
                                                             validUid() + "x",
                                                             "-1",
                                                             "+" + validUid(),
                                                             " " + validUid(),
                                                             validUid() + " ",
                                                             "0x10",
                                                             "99999999999",
                                                             "4294967295",
                                                             "4294967296",
                                                             unknownUid()};
    for (const auto& uid : refused) {
        std::vector<std::string> env = {"KIVO_INPUT_ACCESS_TEST_EUID=0"};
        if (uid) {
            env.push_back("PKEXEC_UID=" + *uid);
        }
        const HelperRun run = runHelper({"pointer"}, env);
        EXPECT_EQ(run.status, kRefused) << (uid ? "\"" + *uid + "\"" : "no PKEXEC_UID");
        EXPECT_EQ(run.err,
                  "kivo-input-access: PKEXEC_UID does not name a non-root user: not started by "
                  "pkexec\n");
    }
    EXPECT_TRUE(ruleDirectory().empty());
    EXPECT_EQ(udevadmCalls(), "");
}

TEST_F(InputAccessHelper, RefusesToRunWithoutRoot) {
    for (const std::vector<std::string>& env :
         {std::vector<std::string>{"PKEXEC_UID=" + validUid(), "KIVO_INPUT_ACCESS_TEST_EUID=1000"},
          std::vector<std::string>{"PKEXEC_UID=" + validUid()}}) {
        const HelperRun run = runHelper({"keyboard"}, env);
        EXPECT_EQ(run.status, kRefused);
        EXPECT_EQ(run.err, "kivo-input-access: must run as root, through pkexec\n");
    }
    EXPECT_TRUE(ruleDirectory().empty());
    EXPECT_EQ(udevadmCalls(), "");
}

struct GrantCase {
    const char* word;
    const char* fileName;
};

void PrintTo(const GrantCase& c, std::ostream* out) {
    *out << c.word;
}

class InputAccessGrant : public InputAccessHelper, public testing::WithParamInterface<GrantCase> {};

TEST_P(InputAccessGrant, InstallsTheRuleAndReTriggers) {
    const HelperRun run = runHelper({GetParam().word}, authorised());

    ASSERT_EQ(run.status, kInstalled) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(isOneLine(run.out)) << run.out;
    const fs::path rule = kRules / GetParam().fileName;
    EXPECT_EQ(readFile(rule), shippedRule(GetParam().fileName));
    struct stat info {};
    ASSERT_EQ(stat(rule.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(ruleDirectory(), std::vector<std::string>{GetParam().fileName});
    EXPECT_EQ(udevadmCalls(), kTrigger);
}

TEST_P(InputAccessGrant, ASecondRunKeepsTheSameFileAndTriggersAgain) {
    ASSERT_EQ(runHelper({GetParam().word}, authorised()).status, kInstalled);
    struct stat first {};
    ASSERT_EQ(stat((kRules / GetParam().fileName).c_str(), &first), 0);

    ASSERT_EQ(runHelper({GetParam().word}, authorised()).status, kInstalled);

    struct stat second {};
    ASSERT_EQ(stat((kRules / GetParam().fileName).c_str(), &second), 0);
    EXPECT_EQ(second.st_ino, first.st_ino);
    EXPECT_EQ(readFile(kRules / GetParam().fileName), shippedRule(GetParam().fileName));
    EXPECT_EQ(ruleDirectory(), std::vector<std::string>{GetParam().fileName});
    EXPECT_EQ(udevadmCalls(), std::string(kTrigger) + kTrigger);
}

// udev may read the rules directory at any moment: the rule must appear only by a rename over
// it, never be created, written or truncated in place, and replace the old file whole.
TEST_P(InputAccessGrant, ReplacesARuleWholeNeverPartly) {
    fs::create_directories(kRules);
    const fs::path rule = kRules / GetParam().fileName;
    std::ofstream(rule) << std::string(8192, '#') << "\nKERNEL==\"old\"\n";
    fs::permissions(rule, fs::perms::owner_read | fs::perms::owner_write);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, kRules.c_str(),
                                IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM |
                                    IN_MOVED_TO | IN_DELETE),
              0);

    ASSERT_EQ(runHelper({GetParam().word}, authorised()).status, kInstalled);

    std::map<std::string, std::uint32_t> events; // name → every event mask seen for it
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            events[event->len > 0 ? event->name : ""] |= event->mask;
            p += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    EXPECT_EQ(events[GetParam().fileName], static_cast<std::uint32_t>(IN_MOVED_TO));
    ASSERT_EQ(events.size(), 2u); // the rule and its one temporary file
    for (const auto& [name, mask] : events) {
        if (name != GetParam().fileName) {
            // Hidden and without the .rules suffix: udev never reads it as a rule.
            EXPECT_TRUE(name.starts_with("." + std::string(GetParam().fileName) + ".")) << name;
            EXPECT_FALSE(name.ends_with(".rules")) << name;
            EXPECT_TRUE(mask & IN_CLOSE_WRITE) << name;
            EXPECT_TRUE(mask & IN_MOVED_FROM) << name;
        }
    }
    EXPECT_EQ(readFile(rule), shippedRule(GetParam().fileName));
    struct stat info {};
    ASSERT_EQ(stat(rule.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(ruleDirectory(), std::vector<std::string>{GetParam().fileName});
}

// A file size limit below the rule's size (but above the error line's) ends the write, not the
// helper: it reports the failure and leaves no temporary file in the rules directory.
TEST_P(InputAccessGrant, AFileSizeLimitFailsOnlyTheWrite) {
    ASSERT_GT(shippedRule(GetParam().fileName).size(), 400U);
    const HelperRun run = runHelper({GetParam().word}, authorised(), 400);
    EXPECT_EQ(run.status, kFailed) << run.err;
    EXPECT_EQ(run.err, "kivo-input-access: cannot write " +
                           (kRules / GetParam().fileName).string() + ": File too large\n");
    EXPECT_EQ(ruleDirectory(), std::vector<std::string>{});
    EXPECT_EQ(udevadmCalls(), "");
}

INSTANTIATE_TEST_SUITE_P(Grants, InputAccessGrant,
                         testing::Values(GrantCase{kPointerWord, kPointerRuleFile},
                                         GrantCase{kKeyboardWord, kKeyboardRuleFile}),
                         [](const testing::TestParamInfo<GrantCase>& param) {
                             return std::string(param.param.word);
                         });

TEST_F(InputAccessHelper, TheTwoGrantsKeepTheirOwnRules) {
    ASSERT_EQ(runHelper({"pointer"}, authorised()).status, kInstalled);
    ASSERT_EQ(runHelper({"keyboard"}, authorised()).status, kInstalled);
    EXPECT_EQ(ruleDirectory(), (std::vector<std::string>{kKeyboardRuleFile, kPointerRuleFile}));
    EXPECT_EQ(readFile(kRules / kPointerRuleFile), shippedRule(kPointerRuleFile));
}

TEST_F(InputAccessHelper, PassesNothingOfItsEnvironmentToUdevadm) {
    std::vector<std::string> env = authorised();
    env.insert(env.end(), {"LD_PRELOAD=/tmp/evil.so", "PATH=/tmp/evil", "IFS=x", "KIVO_MARK=1"});

    ASSERT_EQ(runHelper({"pointer"}, env).status, kInstalled);

    const std::string seen = readFile(kRoot / "udevadm-environment");
    EXPECT_NE(seen.find("PATH=/usr/sbin:/usr/bin:/sbin:/bin\n"), std::string::npos) << seen;
    for (const char* leaked : {"LD_PRELOAD", "/tmp/evil", "IFS=x", "KIVO_MARK", "PKEXEC_UID",
                               "KIVO_INPUT_ACCESS_TEST_EUID"}) {
        EXPECT_EQ(seen.find(leaked), std::string::npos) << leaked << " in\n" << seen;
    }
}

TEST_F(InputAccessHelper, AWriteThatFailsSaysWhyInOneLineAndTriggersNothing) {
    fs::create_directories(kRules.parent_path());
    std::ofstream(kRules) << "a file where the rules directory belongs";

    const HelperRun run = runHelper({"pointer"}, authorised());

    EXPECT_EQ(run.status, kFailed);
    EXPECT_EQ(run.err, "kivo-input-access: cannot open " + kRules.string() + ": Not a directory\n");
    EXPECT_EQ(udevadmCalls(), "");
}

TEST_F(InputAccessHelper, AFailingUdevadmIsReportedWithTheRuleLeftInPlace) {
    std::ofstream(kRoot / "udevadm-fails") << "";

    const HelperRun run = runHelper({"keyboard"}, authorised());

    EXPECT_EQ(run.status, kFailed);
    EXPECT_EQ(run.err, "kivo-input-access: installed " + (kRules / kKeyboardRuleFile).string() +
                           " but udevadm control --reload failed with status 1\n");
    EXPECT_EQ(readFile(kRules / kKeyboardRuleFile), shippedRule(kKeyboardRuleFile));
    EXPECT_EQ(udevadmCalls(), "control --reload\n");
}

// What the shipped rules grant: pointing devices and keyboards are separate, and each rule only
// tags input event nodes, before logind's 73-seat-late.rules applies the tag.
TEST(ShippedRules, TagOnlyTheirOwnKindOfInputEventNode) {
    const std::string pointer = shippedRule(kPointerRuleFile);
    const std::string keyboard = shippedRule(kKeyboardRuleFile);
    for (const char* property :
         {"ID_INPUT_MOUSE", "ID_INPUT_TOUCHPAD", "ID_INPUT_POINTINGSTICK", "ID_INPUT_TRACKBALL"}) {
        EXPECT_NE(pointer.find(std::string("ENV{") + property + "}==\"1\", TAG+=\"uaccess\""),
                  std::string::npos)
            << property;
        EXPECT_EQ(keyboard.find(property), std::string::npos) << property;
    }
    EXPECT_NE(keyboard.find("ENV{ID_INPUT_KEYBOARD}==\"1\", TAG+=\"uaccess\""), std::string::npos);
    EXPECT_EQ(pointer.find("ID_INPUT_KEYBOARD"), std::string::npos);
    for (const std::string& rule : {pointer, keyboard}) {
        EXPECT_NE(rule.find("SUBSYSTEM!=\"input\", GOTO="), std::string::npos);
        EXPECT_NE(rule.find("KERNEL!=\"event[0-9]*\", GOTO="), std::string::npos);
    }
    EXPECT_LT(std::stoi(kPointerRuleFile), 73);
    EXPECT_LT(std::stoi(kKeyboardRuleFile), 73);
}

} // namespace
} // namespace kivo
