// Guards the reading of the installed applications: ids from their paths, an earlier data
// directory's entry hiding a later one (Hidden=true too), entries that are no application left
// out, names in the user's language, the program Exec runs, and a folder that changes read
// again at the next use.
#include "platform/linux/desktop/DesktopEntries.h"
#include "support/kivo_test/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace kivo::test {
namespace {

void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

std::string entry(const std::string& name, const std::string& extra = {}) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\n" + extra;
}

TEST(DesktopEntries, ReadsEveryApplicationOnceInTheDirectoriesOrder) {
    TempDir dir;
    const auto user = dir.path() / "user";
    const auto system = dir.path() / "system";
    write(system / "applications" / "firefox-esr.desktop",
          entry("Firefox ESR",
                "Name[de]=Firefox ESR (de)\nIcon=firefox-esr\n"
                "StartupWMClass=Firefox-esr\nExec=/usr/lib/firefox-esr/firefox-esr %u\n"));
    write(system / "applications" / "kde4" / "kate.desktop",
          entry("Kate", "Exec=env LANG=C kate -b %U\n"));
    write(system / "applications" / "hidden-by-user.desktop", entry("Shadowed"));
    write(user / "applications" / "hidden-by-user.desktop", entry("Gone", "Hidden=true\n"));
    write(system / "applications" / "steam.desktop", entry("Steam (system)"));
    write(user / "applications" / "steam.desktop", entry("Steam", "NoDisplay=true\nExec=steam\n"));
    write(system / "applications" / "link.desktop", "[Desktop Entry]\nType=Link\nName=Web\n");
    write(system / "applications" / "broken.desktop", "not a desktop entry\n");
    write(system / "applications" / "readme.txt", entry("Not an entry"));

    setenv("LANGUAGE", "de", 1);
    DesktopEntries entries({user, system});
    const auto& apps = entries.applications();
    unsetenv("LANGUAGE");
    ASSERT_EQ(apps.size(), 3U);
    EXPECT_EQ(apps[0], (DesktopApplication{"firefox-esr.desktop", "Firefox ESR (de)", "firefox-esr",
                                           "Firefox-esr", "firefox-esr", true}));
    EXPECT_EQ(apps[1], (DesktopApplication{"kde4-kate.desktop", "Kate", "", "", "kate", true}));
    EXPECT_EQ(apps[2], (DesktopApplication{"steam.desktop", "Steam", "", "", "steam", false}));
}

TEST(DesktopEntries, AFolderThatChangedIsReadAgainAtTheNextUse) {
    TempDir dir;
    write(dir.path() / "applications" / "a.desktop", entry("A"));
    DesktopEntries entries({dir.path()});
    ASSERT_EQ(entries.applications().size(), 1U);
    write(dir.path() / "applications" / "b.desktop", entry("B"));
    ASSERT_EQ(entries.applications().size(), 2U);
    std::filesystem::remove(dir.path() / "applications" / "a.desktop");
    ASSERT_EQ(entries.applications().size(), 1U);
    EXPECT_EQ(entries.applications().front().id, "b.desktop");
    // No folder at all: no applications, and no error.
    DesktopEntries none({dir.path() / "nowhere"});
    EXPECT_TRUE(none.applications().empty());
}

TEST(ProcessExecutable, NamesTheProgramOfARunningProcessAndNothingElse) {
    EXPECT_EQ(processExecutable(static_cast<int>(::getpid())), "kivo_focus_tests");
    EXPECT_EQ(processExecutable(0), "");
    EXPECT_EQ(processExecutable(999999999), "");
}

} // namespace
} // namespace kivo::test
