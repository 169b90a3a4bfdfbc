// Guards which installed application a focused window is taken to belong to: each name a window
// system gives finds its entry, in the documented order, and names that settle nothing (no
// entry, or one program that several entries run) find none instead of a guess.
#include "core/quiet/DesktopApplications.h"
#include "core/quiet/PasswordPrompts.h"

#include <gtest/gtest.h>

#include <vector>

namespace kivo {
namespace {

const std::vector<DesktopApplication> kApps = {
    {"firefox-esr.desktop", "Firefox ESR", "firefox-esr", "Firefox-esr", "firefox-esr", true},
    {"org.gnome.Terminal.desktop", "Terminal", "org.gnome.Terminal", "", "gnome-terminal", true},
    {"steam.desktop", "Steam", "steam", "", "steam", true},
    {"vlc.desktop", "VLC media player", "vlc", "", "vlc", true},
    {"org.kde.kate.desktop", "Kate", "kate", "", "kate", true},
    {"kate-session.desktop", "Kate session", "kate", "", "kate", false},
};

TEST(DesktopApplications, EachNameAWindowSystemGivesFindsItsEntryInOrder) {
    struct Case {
        const char* what;
        FocusedWindow window;
        const char* executable;
        const char* id;
    };
    const Case cases[] = {
        {"a GTK application id",
         {"org.gnome.Terminal", "Gnome-terminal", "gnome-terminal-server"},
         "",
         "org.gnome.Terminal.desktop"},
        {"a Wayland app id that is a desktop-file id",
         {"steam.desktop", "", ""},
         "",
         "steam.desktop"},
        {"StartupWMClass before a file name",
         {"", "Firefox-esr", "Navigator"},
         "",
         "firefox-esr.desktop"},
        {"StartupWMClass ignoring case", {"", "FIREFOX-ESR", "x"}, "", "firefox-esr.desktop"},
        {"a Wayland app id that is a WM class", {"firefox-esr", "", ""}, "", "firefox-esr.desktop"},
        {"the class as a file name, lowered", {"", "Steam", "steamwebhelper"}, "", "steam.desktop"},
        {"the instance as a file name", {"", "Vlc-x", "vlc"}, "", "vlc.desktop"},
        {"the process's program", {"", "", ""}, "steam", "steam.desktop"},
        {"a program two entries run", {"", "", ""}, "kate", ""},
        {"names of no entry", {"org.example.Nothing", "Nothing", "nothing"}, "nothing", ""},
        {"nothing at all", {}, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktopIdOf(c.window, kApps, c.executable), c.id) << c.what;
    }
}

TEST(PasswordPrompts, KnownPromptsGoByAnyOfTheirNamesInAnyCase) {
    EXPECT_TRUE(isKnownPasswordPrompt({"", "Pinentry-gtk-2", "pinentry-gtk-2"}));
    EXPECT_TRUE(isKnownPasswordPrompt({"", "Polkit-gnome-authentication-agent-1", ""}));
    EXPECT_TRUE(isKnownPasswordPrompt({"org.kde.polkit-kde-authentication-agent-1", "", ""}));
    EXPECT_TRUE(isKnownPasswordPrompt({"gcr-prompter.desktop", "", ""}));
    EXPECT_FALSE(isKnownPasswordPrompt({"org.gnome.Terminal", "Gnome-terminal", "terminal"}));
    EXPECT_FALSE(isKnownPasswordPrompt({".desktop", "", ""}));
    EXPECT_FALSE(isKnownPasswordPrompt({}));
    for (const KnownPasswordPrompt& prompt : knownPasswordPrompts()) {
        EXPECT_FALSE(prompt.reason.empty()) << prompt.name;
    }
}

} // namespace
} // namespace kivo
