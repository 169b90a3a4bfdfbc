// Guards the fallback between input sources: the first that installs wins and is the only one
// driven and uninstalled; when none installs, every reason is reported.

#include "core/input/FirstAvailableInputSource.h"
#include "support/kivo_test/ScriptedInputSource.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

class CountingSink final : public InputSink {
public:
    void onScroll(const RawScroll&) override {}
    void onKey(const RawKey&) override { ++keys; }
    void onButton(const RawButton&) override {}
    void onMotion(const RawMotion&) override {}
    void onDevice(const RawDevice&) override {}
    int keys = 0;
};

TEST(FirstAvailableInputSource, FallsBackToTheNextAndDrivesOnlyTheInstalledOne) {
    test::ScriptedInputSource evdev;
    test::ScriptedInputSource x11;
    evdev.installSucceeds = false;
    FirstAvailableInputSource source({&evdev, &x11});
    EXPECT_STREQ(source.name(), "scripted|scripted");
    EXPECT_EQ(source.activeName(), nullptr);

    CountingSink sink;
    ASSERT_TRUE(source.install(sink));
    EXPECT_EQ(source.pollFd(), x11.pollFd());
    x11.push(RawKey{1, 30, 1});
    EXPECT_TRUE(source.dispatch());
    EXPECT_EQ(sink.keys, 1);

    source.uninstall();
    EXPECT_EQ(x11.uninstalls(), 1);
    EXPECT_EQ(evdev.uninstalls(), 0); // never installed, never uninstalled
    EXPECT_EQ(source.pollFd(), -1);
    EXPECT_FALSE(source.dispatch());
}

TEST(FirstAvailableInputSource, ThePreferredSourceWinsWhenItInstalls) {
    test::ScriptedInputSource evdev;
    test::ScriptedInputSource x11;
    FirstAvailableInputSource source({&evdev, &x11});
    CountingSink sink;
    ASSERT_TRUE(source.install(sink));
    EXPECT_EQ(source.pollFd(), evdev.pollFd());
    EXPECT_EQ(x11.installs(), 0);
}

TEST(FirstAvailableInputSource, ReportsEveryReasonWhenNoneInstalls) {
    test::ScriptedInputSource evdev;
    test::ScriptedInputSource x11;
    evdev.installSucceeds = false;
    x11.installSucceeds = false;
    FirstAvailableInputSource source({&evdev, &x11});
    CountingSink sink;
    const auto neither = source.install(sink);
    ASSERT_FALSE(neither);
    EXPECT_EQ(neither.error(), "scripted: no device; scripted: no device");

    FirstAvailableInputSource none({});
    const auto nothing = none.install(sink);
    ASSERT_FALSE(nothing);
    EXPECT_EQ(nothing.error(), "no input source is built in");
}

} // namespace
} // namespace kivo
