// Guards what the focus makes quiet: each rule silences exactly its kinds, a password field and a
// known prompt silence typing only and only with their setting on, full screen everything and
// only when asked, Kivo's own windows nothing — and every reason ends when the focus or the
// setting that made it does.
#include "core/quiet/FocusQuiet.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kivo {
namespace {

using T = QuietTarget;

struct FocusQuietTest : ::testing::Test {
    test::FakeClock clock;
    test::ManualMainQueue queue{clock};
    test::InMemoryKeyValueStore store;
    SettingsSnapshot snapshot;
    test::CapturingLog log;
    AppSettings settings{store, queue, snapshot, log};
    test::RecordingSoundPlayer player;
    QuietState quiet{player};
    FocusQuiet focus{quiet, settings};

    static FocusedApplication app(std::string id, std::string name, bool fullScreen = false) {
        FocusedApplication a;
        a.window.wmClass = name;
        a.window.fullScreen = fullScreen;
        a.desktopId = std::move(id);
        a.name = std::move(name);
        return a;
    }
    // The kinds whose sound is silenced now.
    std::vector<T> silenced() const {
        std::vector<T> kinds;
        for (std::size_t t = 0; t < kQuietTargetCount; ++t) {
            if (quiet.flags().silencesSound(static_cast<T>(t))) {
                kinds.push_back(static_cast<T>(t));
            }
        }
        return kinds;
    }
};

TEST_F(FocusQuietTest, EachRuleSilencesExactlyItsKindsWhileItsApplicationHasFocus) {
    struct Case {
        AppQuietScope scope;
        std::vector<T> kinds;
    };
    const Case cases[] = {
        {AppQuietScope::everything, {T::scroll, T::typing, T::mouse, T::drag, T::gesture}},
        {AppQuietScope::typing, {T::typing}},
        {AppQuietScope::scroll, {T::scroll}},
        {AppQuietScope::mouse, {T::mouse, T::drag}},
        {AppQuietScope::gestures, {T::gesture}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.scope)));
        settings.quietApps({{"org.example.Game.desktop", c.scope}});
        focus.setFocus(app("org.example.Game.desktop", "Game"));
        EXPECT_EQ(silenced(), c.kinds);
        for (const T kind : c.kinds) {
            EXPECT_TRUE(quiet.flags().silencesPulse(kind));
        }
        ASSERT_EQ(quiet.reasons().size(), 1U);
        EXPECT_EQ(quiet.reasons().front().reason, QuietReason::application);
        EXPECT_EQ(quiet.reasons().front().detail, "Game");
        // Another application: the reason ends.
        focus.setFocus(app("org.example.Editor.desktop", "Editor"));
        EXPECT_TRUE(quiet.flags().none());
    }
    // A rule removed while its application has the focus ends the quiet at once.
    settings.quietApps({{"org.example.Game.desktop", AppQuietScope::typing}});
    focus.setFocus(app("org.example.Game.desktop", "Game"));
    ASSERT_TRUE(quiet.has(QuietReason::application));
    settings.quietApps({});
    EXPECT_TRUE(quiet.flags().none());
    // A window of no installed application matches no rule, and no focus ends everything.
    settings.quietApps({{"org.example.Game.desktop", AppQuietScope::typing}});
    focus.setFocus(app("", "Game"));
    EXPECT_TRUE(quiet.flags().none());
    focus.setFocus(app("org.example.Game.desktop", ""));
    ASSERT_TRUE(quiet.has(QuietReason::application));
    EXPECT_EQ(quiet.reasons().front().detail, "org.example.Game"); // no name: the id
    focus.setFocus(std::nullopt);
    EXPECT_TRUE(quiet.flags().none());
}

TEST_F(FocusQuietTest, PasswordFieldsAndPromptsSilenceTypingWhileTheirSettingIsOn) {
    ASSERT_TRUE(settings.quietInPasswordFields()); // on by default
    focus.setPasswordField(true);
    EXPECT_EQ(silenced(), std::vector<T>{T::typing});
    EXPECT_TRUE(quiet.has(QuietReason::passwordField));
    settings.quietInPasswordFields(false);
    EXPECT_TRUE(quiet.flags().none());
    settings.quietInPasswordFields(true);
    EXPECT_TRUE(quiet.has(QuietReason::passwordField));
    focus.setPasswordField(false);
    EXPECT_TRUE(quiet.flags().none());

    FocusedApplication prompt;
    prompt.window.wmInstance = "pinentry-gtk-2";
    prompt.window.wmClass = "Pinentry-gtk-2";
    focus.setFocus(prompt);
    EXPECT_EQ(silenced(), std::vector<T>{T::typing});
    EXPECT_TRUE(quiet.has(QuietReason::passwordPrompt));
    settings.quietInPasswordFields(false);
    EXPECT_TRUE(quiet.flags().none());
    settings.quietInPasswordFields(true);
    focus.setFocus(app("org.gnome.gedit.desktop", "Text Editor"));
    EXPECT_TRUE(quiet.flags().none());
}

TEST_F(FocusQuietTest, FullScreenSilencesEverythingWhenAskedKivosOwnWindowsNothing) {
    focus.setFocus(app("org.videolan.VLC.desktop", "VLC", true));
    EXPECT_TRUE(quiet.flags().none()); // off by default
    settings.quietInFullScreen(true);
    EXPECT_EQ(silenced().size(), kQuietTargetCount);
    EXPECT_TRUE(quiet.has(QuietReason::fullScreen));
    focus.setFocus(app("org.videolan.VLC.desktop", "VLC", false)); // left full screen
    EXPECT_TRUE(quiet.flags().none());

    // Kivo's settings window: no reason of its own, and the application before it stays the
    // one focused last.
    settings.quietApps({{"io.kivo.Kivo.desktop", AppQuietScope::everything}});
    focus.setFocus(app("org.videolan.VLC.desktop", "VLC", false));
    FocusedApplication kivo = app("io.kivo.Kivo.desktop", "Kivo", true);
    kivo.kivo = true;
    focus.setFocus(kivo);
    EXPECT_TRUE(quiet.flags().none());
    ASSERT_TRUE(focus.lastOtherWindow().has_value());
    EXPECT_EQ(focus.lastOtherWindow()->desktopId, "org.videolan.VLC.desktop");

    // Several reasons at once, each ending on its own.
    settings.quietApps({{"org.videolan.VLC.desktop", AppQuietScope::scroll}});
    focus.setFocus(app("org.videolan.VLC.desktop", "VLC", true));
    focus.setPasswordField(true);
    EXPECT_TRUE(quiet.has(QuietReason::application));
    EXPECT_TRUE(quiet.has(QuietReason::fullScreen));
    EXPECT_TRUE(quiet.has(QuietReason::passwordField));
    settings.quietInFullScreen(false);
    EXPECT_FALSE(quiet.has(QuietReason::fullScreen));
    EXPECT_TRUE(quiet.has(QuietReason::application));
}

} // namespace
} // namespace kivo
