// Guards the autostart adapter against misreading an entry's state, leaving a half-written or
// unlaunchable entry behind, silently failing a write, and a toggle-off that a system-wide entry
// would undo at the next login.

#include "app/login/LaunchAtLogin.h"
#include "platform/linux/autostart/XdgAutostartService.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/InMemoryKeyValueStore.h"
#include "support/kivo_test/TempDir.h"

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

namespace kivo {
namespace {

namespace fs = std::filesystem;
using Status = LoginItemService::Status;

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class XdgAutostart : public testing::Test {
protected:
    test::TempDir temp;
    fs::path user = temp.path() / "config" / "autostart";
    fs::path system = temp.path() / "xdg" / "autostart";
    XdgAutostartService service{"/usr/bin/kivo", {user, {system}}};
};

struct EntryCase {
    const char* name;
    const char* userEntry;   // nullptr: no file
    const char* systemEntry; // nullptr: no file
    Status expected;
};

void PrintTo(const EntryCase& c, std::ostream* out) {
    *out << c.name;
}

class XdgAutostartStatus : public XdgAutostart, public testing::WithParamInterface<EntryCase> {};

TEST_P(XdgAutostartStatus, FollowsTheEffectiveEntry) {
    const EntryCase& c = GetParam();
    if (c.userEntry != nullptr) {
        writeFile(user / "io.kivo.Kivo.desktop", c.userEntry);
    }
    if (c.systemEntry != nullptr) {
        writeFile(system / "io.kivo.Kivo.desktop", c.systemEntry);
    }
    EXPECT_EQ(service.status(), c.expected);
}

constexpr const char* kPlain = "[Desktop Entry]\nType=Application\nName=Kivo\nExec=kivo\n";

INSTANTIATE_TEST_SUITE_P(
    Entries, XdgAutostartStatus,
    testing::Values(
        EntryCase{"NoEntry", nullptr, nullptr, Status::notRegistered},
        EntryCase{"PlainEntry", kPlain, nullptr, Status::enabled},
        EntryCase{"HiddenTrue", "[Desktop Entry]\nExec=kivo\nHidden=true\n", nullptr,
                  Status::notRegistered},
        EntryCase{"HiddenOne", "[Desktop Entry]\nExec=kivo\nHidden = 1\n", nullptr,
                  Status::notRegistered},
        EntryCase{"HiddenFalse", "[Desktop Entry]\nExec=kivo\nHidden=false\n", nullptr,
                  Status::enabled},
        EntryCase{"GnomeDisabled", "[Desktop Entry]\nExec=kivo\nX-GNOME-Autostart-enabled=false\n",
                  nullptr, Status::notRegistered},
        EntryCase{"GnomeEnabled", "[Desktop Entry]\nExec=kivo\nX-GNOME-Autostart-enabled=true\n",
                  nullptr, Status::enabled},
        EntryCase{"HiddenInAnotherGroup", "[Desktop Entry]\nExec=kivo\n[X]\nHidden=true\n", nullptr,
                  Status::enabled},
        EntryCase{"SystemEntryOnly", nullptr, kPlain, Status::enabled},
        EntryCase{"UserHidesSystemEntry", "[Desktop Entry]\nHidden=true\n", kPlain,
                  Status::notRegistered},
        EntryCase{"HiddenSystemEntry", nullptr, "[Desktop Entry]\nHidden=true\n",
                  Status::notRegistered}),
    [](const testing::TestParamInfo<EntryCase>& param) { return std::string(param.param.name); });

TEST_F(XdgAutostart, AnEntryPathThatIsADirectoryIsNotRegistered) {
    fs::create_directories(user / "io.kivo.Kivo.desktop");
    EXPECT_EQ(service.status(), Status::notRegistered);
}

TEST_F(XdgAutostart, RegisterWritesAValidEntryReadableByAllWithNothingElseLeft) {
    ASSERT_TRUE(service.registerItem());

    const fs::path entry = user / "io.kivo.Kivo.desktop";
    EXPECT_EQ(readFile(entry), *service.entryText());
    const std::string text = readFile(entry);
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Kivo\n",
                             "\nExec=/usr/bin/kivo\n", "\nTryExec=/usr/bin/kivo\n",
                             "\nIcon=io.kivo.Kivo\n", "\nX-GNOME-Autostart-enabled=true\n",
                             // what a startup-applications list shows, in German too
                             "\nGenericName[de]=", "\nComment[de]="}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    struct stat info {};
    ASSERT_EQ(::stat(entry.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 1);
    EXPECT_EQ(service.status(), Status::enabled);

    if (std::string(KIVO_DESKTOP_FILE_VALIDATE).empty()) {
        GTEST_SKIP() << "desktop-file-validate is not installed";
    }
    const std::string command = std::string(KIVO_DESKTOP_FILE_VALIDATE) + " '" + entry.string() +
                                "' > '" + (temp.path() / "validate.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readFile(temp.path() / "validate.txt"), "");
}

TEST_F(XdgAutostart, RegisterReplacesAUserEditedOrDisabledEntryWhole) {
    writeFile(user / "io.kivo.Kivo.desktop",
              "[Desktop Entry]\nExec=/old/kivo --flag\nHidden=true\n" + std::string(4096, '#'));
    ASSERT_EQ(service.status(), Status::notRegistered);

    ASSERT_TRUE(service.registerItem());

    EXPECT_EQ(readFile(user / "io.kivo.Kivo.desktop"), *service.entryText());
    EXPECT_EQ(service.status(), Status::enabled);
}

TEST_F(XdgAutostart, UnregisterRemovesTheEntryAndSucceedsWhenThereIsNone) {
    ASSERT_TRUE(service.registerItem());
    ASSERT_TRUE(service.unregisterItem());
    EXPECT_FALSE(fs::exists(user / "io.kivo.Kivo.desktop"));
    EXPECT_EQ(service.status(), Status::notRegistered);
    EXPECT_TRUE(service.unregisterItem());
}

// Removing the user's entry would let the system-wide one start Kivo at the next login anyway;
// the toggle must leave Kivo off.
TEST_F(XdgAutostart, UnregisterMasksASystemWideEntry) {
    writeFile(system / "io.kivo.Kivo.desktop", kPlain);
    ASSERT_EQ(service.status(), Status::enabled);

    ASSERT_TRUE(service.unregisterItem());

    EXPECT_EQ(service.status(), Status::notRegistered);
    EXPECT_NE(readFile(user / "io.kivo.Kivo.desktop").find("\nHidden=true\n"), std::string::npos);
    EXPECT_EQ(readFile(system / "io.kivo.Kivo.desktop"), kPlain);
    ASSERT_TRUE(service.registerItem());
    EXPECT_EQ(service.status(), Status::enabled);
}

// Root ignores permission bits, so the refusal comes from a parent that is a regular file.
TEST_F(XdgAutostart, ARefusedWriteReturnsThePathAndTheSystemsErrorText) {
    writeFile(temp.path() / "config", "not a directory");

    const auto outcome = service.registerItem();

    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "cannot create " + user.string() + ": Not a directory");
    EXPECT_EQ(service.status(), Status::notRegistered);
}

TEST_F(XdgAutostart, ARefusedRemovalReturnsTheSystemsErrorText) {
    fs::create_directories(user / "io.kivo.Kivo.desktop" / "inside");
    const auto outcome = service.unregisterItem();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(),
              "cannot remove " + (user / "io.kivo.Kivo.desktop").string() + ": Is a directory");
}

TEST_F(XdgAutostart, FirstRunWithARefusedWriteLogsTheErrorAndStillRecordsTheAttempt) {
    writeFile(temp.path() / "config", "not a directory");
    test::InMemoryKeyValueStore settings;
    test::CapturingLog log;

    setUpLoginItemOnFirstRun(service, settings, log);

    EXPECT_EQ(log.lines(), std::vector<std::string>{"[Purlo] Launch at Login toggle failed: "
                                                    "cannot create " +
                                                    user.string() + ": Not a directory"});
    EXPECT_EQ(settings.persisted(kDidSetupLoginItemKey), std::optional<StoredValue>(true));
}

TEST_F(XdgAutostart, AProgramPathNoEntryCanHoldIsRefusedWithoutWriting) {
    XdgAutostartService bad("/opt/\xff/kivo", {user, {}});
    EXPECT_FALSE(bad.registerItem());
    EXPECT_FALSE(fs::exists(user));
    XdgAutostartService relative("bin/kivo", {user, {}});
    EXPECT_FALSE(relative.registerItem());
    XdgAutostartService homeless("/usr/bin/kivo", {{}, {}});
    EXPECT_FALSE(homeless.registerItem());
    EXPECT_EQ(homeless.status(), Status::notRegistered);
}

// The entry, read and launched by GIO as a GLib-based session does, runs the program at an
// awkward path as one argument.
TEST_F(XdgAutostart, ADesktopLaunchesTheEntryForAnAwkwardPath) {
    const fs::path marker = temp.path() / "ran";
    const fs::path program = temp.path() / "My \"Apps\" $HOME `x` a\\b it's" / "kivo";
    writeFile(program, "#!/bin/sh\nprintf '%s' \"$0\" > '" + marker.string() + "'\n");
    fs::permissions(program, fs::perms::owner_all);
    XdgAutostartService awkward(program, {user, {}});
    ASSERT_TRUE(awkward.registerItem());

    GDesktopAppInfo* info =
        g_desktop_app_info_new_from_filename((user / "io.kivo.Kivo.desktop").c_str());
    ASSERT_NE(info, nullptr);
    GPid pid = 0;
    GError* error = nullptr;
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
        info, nullptr, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
        [](GDesktopAppInfo*, GPid child, gpointer out) { *static_cast<GPid*>(out) = child; }, &pid,
        &error);
    ASSERT_TRUE(launched) << (error != nullptr ? error->message : "");
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(marker), program.string());
    g_object_unref(info);
}

// After the package is purged the user's entry stays in their home; with TryExec naming the
// program a desktop skips it (GIO refuses to load it) instead of failing at every login.
TEST_F(XdgAutostart, ADesktopSkipsTheEntryOnceItsProgramIsGone) {
    const fs::path program = temp.path() / "opt dir" / "kivo";
    writeFile(program, "#!/bin/sh\n");
    fs::permissions(program, fs::perms::owner_all);
    XdgAutostartService installed(program, {user, {}});
    ASSERT_TRUE(installed.registerItem());
    const fs::path entry = user / "io.kivo.Kivo.desktop";
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
    EXPECT_NE(info, nullptr);
    if (info != nullptr) {
        g_object_unref(info);
    }

    fs::remove(program);
    EXPECT_EQ(g_desktop_app_info_new_from_filename(entry.c_str()), nullptr);
}

// An entry an earlier Kivo wrote gets TryExec at the next start; nothing else is rewritten.
TEST_F(XdgAutostart, AnEarlierKivosEntryGainsTryExecAndOthersStayAsTheyAre) {
    const fs::path entry = user / "io.kivo.Kivo.desktop";
    std::string earlier = *service.entryText();
    earlier.erase(earlier.find("TryExec="), earlier.find("\nExec=") - earlier.find("TryExec=") + 1);
    ASSERT_EQ(earlier.find("TryExec"), std::string::npos);
    const struct {
        const char* what;
        std::optional<std::string> before; // nothing: no entry
        bool rewritten;
    } cases[] = {
        {"an earlier Kivo's entry", earlier, true},
        {"today's entry", *service.entryText(), false},
        {"an entry the user changed",
         "[Desktop Entry]\nType=Application\nName=Kivo\n"
         "Exec=/usr/bin/kivo --no-sounds\n",
         false},
        {"a switched-off entry", earlier + "Hidden=true\n", false},
        {"no entry", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(entry);
        if (c.before) {
            writeFile(entry, *c.before);
        }
        const auto updated = service.addTryExecToOwnEntry();
        ASSERT_TRUE(updated) << updated.error();
        EXPECT_EQ(*updated, c.rewritten);
        if (c.before) {
            EXPECT_EQ(readFile(entry), c.rewritten ? *service.entryText() : *c.before);
        } else {
            EXPECT_FALSE(fs::exists(entry));
        }
    }
}

TEST(AutostartLocations, FollowTheBaseDirectoryRules) {
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "/custom/config", 1);
    setenv("XDG_CONFIG_DIRS", "/etc/one:relative/two::/etc/three", 1);
    auto locations = AutostartLocations::fromEnvironment();
    EXPECT_EQ(locations.userDirectory, fs::path("/custom/config/autostart"));
    EXPECT_EQ(locations.systemDirectories,
              (std::vector<fs::path>{"/etc/one/autostart", "/etc/three/autostart"}));

    setenv("XDG_CONFIG_HOME", "relative/config", 1); // ignored: not absolute
    unsetenv("XDG_CONFIG_DIRS");
    locations = AutostartLocations::fromEnvironment();
    EXPECT_EQ(locations.userDirectory, fs::path("/home/someone/.config/autostart"));
    EXPECT_EQ(locations.systemDirectories, std::vector<fs::path>{"/etc/xdg/autostart"});
}

TEST(AutostartProgram, IsThisProcesssAbsolutePath) {
    const auto executable = XdgAutostartService::runningExecutable();
    ASSERT_TRUE(executable) << executable.error();
    EXPECT_TRUE(executable->is_absolute());
    EXPECT_EQ(executable->filename(), "kivo_autostart_tests");
}

} // namespace
} // namespace kivo
