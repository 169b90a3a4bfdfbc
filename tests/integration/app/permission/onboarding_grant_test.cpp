// Guards the grant as a user without input access meets it: Return in the real welcome window
// runs pkexec with the helper (a stand-in pkexec that authorises like pkexec, then the helper's
// test build for real), the rule lands, the next poll closes the window and starts capture,
// the help page opens at its pointing-device section, and the keyboard is asked for once.

#include "OnboardingRig.h"
#include "app/delegate/QtRepeatingTimer.h"
#include "app/permission/InputAccessProtocol.h"
#include "app/permission/PolkitAccessRequests.h"
#include "core/ports/PermissionGate.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QTest>
#include <algorithm>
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

class OnboardingGrant : public testing::Test, protected test::OnboardingRig {
protected:
    void SetUp() override {
        fs::remove_all(KIVO_HELPER_TEST_ROOT);
        fs::create_directories(KIVO_HELPER_TEST_ROOT);
        auto* window = launchDelegate(gate, requests, makeQtRepeatingTimer, [] {});
        ASSERT_NE(window, nullptr);
        dialog = window->widget();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    void TearDown() override {
        delegate.reset();
        fs::remove_all(KIVO_HELPER_TEST_ROOT);
    }

    bool logged(const std::string& line) const { return log.contains(line); }

    RuleInstalledGate gate;
    std::vector<QUrl> opened;
    PolkitAccessRequests requests{log,
                                  {KIVO_AUTHORISING_PKEXEC, KIVO_HELPER_TEST_BUILD,
                                   KIVO_RESOURCE_DIR "/help/input-access.html"},
                                  [this](const QUrl& url) {
                                      opened.push_back(url);
                                      return true;
                                  }};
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
    return kivo::test::runOnPrivateXServer(argc, argv, "onboarding grant tests");
}
