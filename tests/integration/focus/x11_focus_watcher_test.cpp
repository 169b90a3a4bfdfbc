// Guards the X11 focus watcher against a real X server and a real window manager (Xvfb and
// openbox): it reports the names of whichever window the window manager activates — moved there
// by EWMH messages as a pager sends them — full screen coming and going, a window renamed while
// it has the focus; it says once that a server without a window manager tells nothing, and
// follows one that starts later; and a server that goes away ends it with no focus.

#include "FocusRig.h"
#include "XvfbServer.h"
#include "platform/linux/focus/X11FocusWatcher.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace kivo::test {
namespace {

using namespace std::chrono_literals;

class X11FocusWatcherTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start"; }

    std::unique_ptr<X11FocusWatcher> startWatcher() {
        auto watcher = X11FocusWatcher::start(
            xvfb.display(), log, [this](const auto& window) { reports.push_back(window); });
        EXPECT_TRUE(watcher) << watcher.error();
        return watcher ? std::move(*watcher) : nullptr;
    }
    std::unique_ptr<ChildProcess> startWindowManager() {
        auto openbox = startOpenbox(xvfb.display(), home.path());
        EXPECT_NE(openbox, nullptr) << readWhole(home.path() / "openbox.log");
        return openbox;
    }
    // A window of the test's, once the window manager manages it.
    std::uint64_t openManaged(EwmhWindows& windows, const WindowNames& names) {
        const auto window = windows.open(names);
        EXPECT_TRUE(serveUntil([&] { return window != 0 && windows.managed(window); }))
            << "window " << window << " on " << xvfb.display();
        return window;
    }
    bool focusedIs(const X11FocusWatcher& watcher, const std::optional<FocusedWindow>& expected) {
        return serveUntil([&] { return watcher.focused() == expected; });
    }

    XvfbServer xvfb;
    TempDir home;
    CapturingLog log;
    std::vector<std::optional<FocusedWindow>> reports;
};

TEST_F(X11FocusWatcherTest, ReportsTheActiveWindowsNamesAndFullScreenAsTheFocusMoves) {
    auto openbox = startWindowManager();
    EwmhWindows windows(xvfb.display());
    ASSERT_TRUE(windows.connected());
    auto watcher = startWatcher();
    ASSERT_NE(watcher, nullptr);
    ASSERT_TRUE(serveUntil([&] { return watcher->state() == X11FocusWatcher::State::following; }))
        << "openbox never said it names the active window";

    const auto browser = openManaged(windows, {"Navigator", "Firefox-esr", 4242, ""});
    const auto terminal =
        openManaged(windows, {"gnome-terminal-server", "Gnome-terminal", 0, "org.gnome.Terminal"});
    ASSERT_NE(browser, 0U);
    ASSERT_NE(terminal, 0U);
    const FocusedWindow browserNames{"", "Firefox-esr", "Navigator", 4242, false};
    const FocusedWindow terminalNames{"org.gnome.Terminal", "Gnome-terminal",
                                      "gnome-terminal-server", 0, false};

    windows.activate(browser);
    EXPECT_TRUE(focusedIs(*watcher, browserNames)) << "active: " << windows.activeWindow() << "\n"
                                                   << readWhole(home.path() / "openbox.log");
    windows.activate(terminal);
    EXPECT_TRUE(focusedIs(*watcher, terminalNames));

    // Full screen and back, on the focused window.
    windows.setFullScreen(terminal, true);
    FocusedWindow fullScreenTerminal = terminalNames;
    fullScreenTerminal.fullScreen = true;
    EXPECT_TRUE(focusedIs(*watcher, fullScreenTerminal));
    windows.setFullScreen(terminal, false);
    EXPECT_TRUE(focusedIs(*watcher, terminalNames));

    // A full-screen window in the background does not count; its names change nothing either.
    windows.setFullScreen(browser, true);
    windows.rename(browser, "Navigator", "Renamed");
    windows.activate(terminal);
    serveUntil([] { return false; }, 300ms);
    EXPECT_EQ(watcher->focused(), terminalNames);

    // Renamed while focused: the new names at once.
    windows.rename(terminal, "other", "Other");
    EXPECT_TRUE(
        focusedIs(*watcher, FocusedWindow{"org.gnome.Terminal", "Other", "other", 0, false}));

    // Every window gone: no focus.
    windows.close(terminal);
    windows.close(browser);
    EXPECT_TRUE(focusedIs(*watcher, std::nullopt))
        << "active: " << windows.activeWindow()
        << ", focused: " << (watcher->focused() ? watcher->focused()->wmClass : "none");
    // Each report differs from the one before: no change is told twice.
    for (std::size_t i = 1; i < reports.size(); ++i) {
        EXPECT_NE(reports[i], reports[i - 1]) << "report " << i;
    }
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(X11FocusWatcherTest, WithoutAWindowManagerSaysSoOnceAndFollowsALaterOne) {
    EwmhWindows windows(xvfb.display());
    const auto editor = windows.open({"gedit", "Gedit", 77, "org.gnome.gedit"});
    auto watcher = startWatcher();
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->state(), X11FocusWatcher::State::noWindowManager);
    EXPECT_EQ(watcher->focused(), std::nullopt);
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "[Purlo] Focus: the X11 window manager does not say which window "
                               "has the focus (no _NET_ACTIVE_WINDOW) — rules for applications "
                               "and full screen wait for one that does."}));

    auto openbox = startWindowManager();
    ASSERT_TRUE(serveUntil([&] { return watcher->state() == X11FocusWatcher::State::following; }));
    ASSERT_TRUE(serveUntil([&] { return windows.managed(editor); }));
    windows.activate(editor);
    EXPECT_TRUE(focusedIs(*watcher, FocusedWindow{"org.gnome.gedit", "Gedit", "gedit", 77, false}));
    EXPECT_EQ(log.lines().size(), 1U);
}

TEST_F(X11FocusWatcherTest, AServerThatGoesAwayEndsTheWatcherWithNoFocus) {
    auto openbox = startWindowManager();
    auto watcher = startWatcher();
    ASSERT_NE(watcher, nullptr);
    ASSERT_TRUE(serveUntil([&] { return watcher->state() == X11FocusWatcher::State::following; }));
    {
        // Xlib ends the process when its server goes away: the test's own windows go first.
        EwmhWindows windows(xvfb.display());
        const auto window = openManaged(windows, {"xterm", "XTerm", 0, ""});
        windows.activate(window);
        ASSERT_TRUE(serveUntil([&] { return watcher->focused().has_value(); }));
    }
    openbox.reset();
    xvfb.stop();
    EXPECT_TRUE(serveUntil([&] { return watcher->state() == X11FocusWatcher::State::closed; }));
    EXPECT_EQ(watcher->focused(), std::nullopt);
    EXPECT_TRUE(log.contains("[Purlo] Focus: the connection to the X server was lost — rules for "
                             "applications and full screen stop until Kivo starts again."));
}

TEST(X11FocusWatcherStart, ADisplayThatCannotBeOpenedIsAnError) {
    CapturingLog log;
    const auto watcher = X11FocusWatcher::start(":9876", log, {});
    ASSERT_FALSE(watcher);
    EXPECT_EQ(watcher.error(), "the X display :9876 cannot be opened");
}

} // namespace
} // namespace kivo::test
