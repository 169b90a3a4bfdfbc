// Guards the grant as a user without input access meets it: Return in the real welcome window
// runs pkexec with the helper (a stand-in pkexec that authorises like pkexec, then the helper's
// test build for real), the rule lands, the next poll closes the window and starts capture,
// the help page opens at its pointing-device section, and the keyboard is asked for once.

#include "ScriptedInputSource.h"
#include "XvfbServer.h"
#include "app/delegate/AppDelegate.h"
#include "app/delegate/QtRepeatingTimer.h"
#include "app/onboarding/OnboardingWindow.h"
#include "app/permission/InputAccessProtocol.h"
#include "app/permission/PolkitAccessRequests.h"
#include "core/audio/engine/OfflineAudioOutput.h"
#include "core/pipeline/TimedTaskQueue.h"
#include "core/ports/PermissionGate.h"
#include "platform/linux/qt/QtMainQueue.h"
#include "platform/linux/system/MonotonicClock.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace kivo {
namespace {

namespace fs = std::filesystem;

const fs::path kRules = fs::path(KIVO_HELPER_TEST_ROOT) / "etc/udev/rules.d";

// The devices count as readable once the helper's rule for them is installed, as udev's ACL
// would make them.
class RuleInstalledGate final : public PermissionGate {
public:
    bool isTrusted() const override { return fs::exists(kRules / input_access::kPointerRuleFile); }
    bool canMonitorInput() const override {
        return fs::exists(kRules / input_access::kKeyboardRuleFile);
    }
};

class OnboardingGrant : public testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(KIVO_HELPER_TEST_ROOT);
        fs::create_directories(KIVO_HELPER_TEST_ROOT);
        delegate = std::make_unique<AppDelegate>(AppDelegateSetup{
            .clock = clock,
            .mainQueue = mainQueue,
            .idleQueue = idle,
            .fadeQueue = fade,
            .log = log,
            .settingsFile = store,
            .audioOutput = output,
            .haptics = performer,
            .permissions = gate,
            .accessRequests = requests,
            .loginItems = nullptr,
            .inputSource = source,
            .touchpad = touchpad,
            .resourceDir = KIVO_RESOURCE_DIR,
            .randomSeed = 3,
            .packsDir = {},
            .makeTimer = makeQtRepeatingTimer,
            .quit = [] {},
            .makeStatusItem = {},
            .makeSettingsWindow = {},
            .makeAboutWindow = {},
            .makeOnboardingWindow = makeOnboardingWindow,
            .makeUpdater = {},
        });
        delegate->launch();
        auto* window = dynamic_cast<OnboardingWindow*>(delegate->onboardingWindow());
        ASSERT_NE(window, nullptr);
        dialog = window->widget();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    void TearDown() override {
        delegate.reset();
        fs::remove_all(KIVO_HELPER_TEST_ROOT);
    }

    bool logged(const std::string& line) const { return log.contains(line); }

    MonotonicClock clock;
    QtMainQueue mainQueue;
    TimedTaskQueue idle{clock};
    TimedTaskQueue fade{clock};
    test::CapturingLog log;
    test::InMemoryKeyValueStore store;
    OfflineAudioOutput output;
    test::RecordingHapticPerformer performer;
    RuleInstalledGate gate;
    std::vector<QUrl> opened;
    PolkitAccessRequests requests{log,
                                  {KIVO_AUTHORISING_PKEXEC, KIVO_HELPER_TEST_BUILD,
                                   KIVO_RESOURCE_DIR "/help/input-access.html"},
                                  [this](const QUrl& url) {
                                      opened.push_back(url);
                                      return true;
                                  }};
    test::ScriptedInputSource source;
    test::ScriptedContactFrameSource touchpad;
    std::unique_ptr<AppDelegate> delegate;
    QPointer<QDialog> dialog;
};

TEST_F(OnboardingGrant, ReturnInstallsThePointerRuleAndTheNextPollStartsCapture) {
    ASSERT_FALSE(delegate->detector().isRunning());

    QTest::keyClick(dialog, Qt::Key_Return);

    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].fragment(), QStringLiteral("pointer"));
    QTRY_VERIFY_WITH_TIMEOUT(logged("[Purlo] Input access request (pointer): granted."), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull() || !dialog->isVisible(), 10000);
    EXPECT_TRUE(delegate->detector().isRunning());
    EXPECT_FALSE(delegate->trustTimerRunning());

    // Typing sounds are on and keyboards not readable: capture's start asks for them, once.
    QTRY_VERIFY_WITH_TIMEOUT(logged("[Purlo] Input access request (keyboard): granted."), 15000);
    EXPECT_TRUE(fs::exists(kRules / input_access::kKeyboardRuleFile));
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.starts_with("[Purlo] Input access request (keyboard)");
                            }),
              1);
}

TEST_F(OnboardingGrant, AFailedGrantLeavesTheWindowAndThePollGoingOn) {
    // Authorised, but the helper cannot write its rule (the rules directory is a file).
    fs::create_directories(kRules.parent_path());
    std::ofstream(kRules) << "a file where the rules directory belongs";

    QTest::keyClick(dialog, Qt::Key_Return);

    QTRY_VERIFY_WITH_TIMEOUT(!requests.isRunning(PolkitAccessRequests::Grant::pointer), 15000);
    EXPECT_TRUE(log.lines().back().starts_with(
        "[Purlo] Input access request (pointer): failed: kivo-input-access: cannot open "))
        << log.lines().back();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(delegate->trustTimerRunning());
    EXPECT_FALSE(delegate->detector().isRunning());
}

} // namespace
} // namespace kivo

int main(int argc, char** argv) {
    kivo::test::XvfbServer xvfb;
    if (xvfb.display().empty()) {
        std::fprintf(stderr, "onboarding grant tests: Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
