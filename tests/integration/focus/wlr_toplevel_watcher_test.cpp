// Guards the wlroots focus watcher against a real compositor: a headless sway, with GTK windows
// of the test's as its clients. It reports the app id of the window sway activates — a new
// window, one focused with swaymsg, the one left when the focused one closes — and full screen
// coming and going; a compositor that ends ends it with no focus and one line.

#include "FocusRig.h"
#include "SwaySession.h"
#include "platform/linux/focus/WlrToplevelWatcher.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

namespace kivo::test {
namespace {

using namespace std::chrono_literals;

class WlrToplevelWatcherTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(sway.display().empty()) << sway.log(); }

    std::unique_ptr<PasswordWindow> openWindow(const std::string& appId) {
        auto window = std::make_unique<PasswordWindow>(
            sway.dir(), std::map<std::string, std::string>{}, appId,
            [this](const std::vector<std::string>& argv) {
                return sway.asUser(argv, {{"GDK_BACKEND", "wayland"}, {"NO_AT_BRIDGE", "1"}});
            });
        EXPECT_TRUE(window->waitReady()) << window->output();
        return window;
    }
    bool focusedIs(const WlrToplevelWatcher& watcher, const std::string& appId,
                   bool fullScreen = false) {
        return serveUntil([&] {
            return watcher.focused() == FocusedWindow{appId, "", "", 0, fullScreen};
        });
    }

    SwaySession sway;
    CapturingLog log;
    std::vector<std::optional<FocusedWindow>> reports;
};

TEST_F(WlrToplevelWatcherTest, FollowsTheActivatedWindowAndItsFullScreenInSway) {
    auto started = WlrToplevelWatcher::start(
        sway.display(), log, [this](const auto& window) { reports.push_back(window); });
    ASSERT_TRUE(started) << started.error();
    auto& watcher = **started;
    EXPECT_EQ(watcher.focused(), std::nullopt); // no window yet
    ASSERT_EQ(reports.size(), 1U);

    auto editor = openWindow("org.example.Editor");
    EXPECT_TRUE(focusedIs(watcher, "org.example.Editor")) << sway.log();
    auto player = openWindow("org.example.Player");
    EXPECT_TRUE(focusedIs(watcher, "org.example.Player"));

    ASSERT_TRUE(sway.swaymsg({"[app_id=\"org.example.Editor\"]", "focus"}));
    EXPECT_TRUE(focusedIs(watcher, "org.example.Editor"));
    ASSERT_TRUE(sway.swaymsg({"[app_id=\"org.example.Player\"]", "focus"}));
    EXPECT_TRUE(focusedIs(watcher, "org.example.Player"));
    player->command("fullscreen");
    EXPECT_TRUE(focusedIs(watcher, "org.example.Player", true));
    player->command("unfullscreen");
    EXPECT_TRUE(focusedIs(watcher, "org.example.Player", false));

    // The focused window closes: sway activates the one left.
    player->command("quit");
    EXPECT_TRUE(focusedIs(watcher, "org.example.Editor"));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    sway.stop();
    EXPECT_TRUE(serveUntil([&] { return watcher.state() == WlrToplevelWatcher::State::closed; }));
    EXPECT_EQ(watcher.focused(), std::nullopt);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "[Purlo] Focus: the connection to the compositor was lost — rules "
                               "for applications and full screen stop until Kivo starts again."}));
}

TEST(WlrToplevelWatcherStart, NoCompositorIsAnError) {
    CapturingLog log;
    const auto watcher = WlrToplevelWatcher::start("/nonexistent/wayland-9", log, {});
    ASSERT_FALSE(watcher);
    EXPECT_EQ(watcher.error().rfind("no Wayland display to connect to (", 0), 0U)
        << watcher.error();
}

} // namespace
} // namespace kivo::test
