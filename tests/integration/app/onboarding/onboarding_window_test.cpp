// Guards the first window a user without input access meets: its texts, layout and fonts on a
// real X server, what it says about each outcome of the grant (the window grows by that line),
// Return running the grant and then the help page, the poll closing the window at the first
// tick after the grant, and Quit ending through the application's normal path.
#include "DelegateFakes.h"
#include "OnboardingRig.h"
#include "app/delegate/QtRepeatingTimer.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace kivo {
namespace {

using Call = test::RecordingAccessRequests::Call;

// The grant as the polkit helper would end it: the devices become readable.
class GrantingRequests final : public AccessRequests {
public:
    explicit GrantingRequests(test::ScriptedPermissionGate& gate) : gate_(gate) {}
    void requestPointerAccess() override {
        calls.push_back(Call::pointer);
        gate_.trusted = true;
        ticksAtGrant = ticks != nullptr ? *ticks : -1;
    }
    void requestKeyboardAccess() override { calls.push_back(Call::keyboard); }
    void openAccessibilitySettings() override { calls.push_back(Call::accessibilitySettings); }
    void openInputMonitoringSettings() override { calls.push_back(Call::inputMonitoringSettings); }
    void setOutcomeObserver(OutcomeObserver o) override { observer = std::move(o); }
    std::vector<Call> calls;
    OutcomeObserver observer;
    const int* ticks = nullptr;
    int ticksAtGrant = -1;

private:
    test::ScriptedPermissionGate& gate_;
};

class OnboardingWindowTest : public testing::Test, protected test::OnboardingRig {
protected:
    void SetUp() override {
        requests.ticks = &ticks;
        auto* window = launchDelegate(
            gate, requests,
            [this](double interval, double tolerance, std::function<void()> tick) {
                return makeQtRepeatingTimer(interval, tolerance, [this, tick = std::move(tick)] {
                    ++ticks;
                    tick();
                });
            },
            [this] { ++quits; });
        ASSERT_NE(window, nullptr);
        dialog = window->widget();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    void TearDown() override { delegate.reset(); }

    template <typename T> T* child(const char* name) const {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }

    test::ScriptedPermissionGate gate;
    GrantingRequests requests{gate};
    int ticks = 0;
    int quits = 0;
};

TEST_F(OnboardingWindowTest, ShowsItsTextsAtTheirFramesAndFonts) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Welcome to Kivo"));
    // 470 × 320, taller only by what the desktop's font needs beyond the body's 176 px.
    const int overflow = std::max(0, child<QLabel>("body")->heightForWidth(410) - 176);
    EXPECT_EQ(dialog->size(), QSize(470, 320 + overflow));
    EXPECT_TRUE(dialog->isVisible());
    struct Expected {
        const char* name;
        QString text;
        QRect frame; // top-left origin
    };
    const std::vector<Expected> controls{
        {"title", OnboardingTexts::title(), {30, 36, 410, 26}},
        {"body", OnboardingTexts::body(), {30, 72, 410, 176 + overflow}},
        {"open", OnboardingTexts::openButton(), {236, 266 + overflow, 204, 32}},
        {"quit", OnboardingTexts::quitButton(), {30, 266 + overflow, 90, 32}},
    };
    for (const auto& c : controls) {
        QWidget* widget = child<QWidget>(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->geometry(), c.frame) << c.name;
        EXPECT_TRUE(widget->isVisible()) << c.name;
        const auto* label = qobject_cast<QLabel*>(widget);
        const auto* button = qobject_cast<QPushButton*>(widget);
        EXPECT_EQ(label != nullptr ? label->text() : button->text(), c.text) << c.name;
    }
    EXPECT_EQ(OnboardingTexts::title(), QStringLiteral("Enable Mouse and Touchpad Access"));
    EXPECT_EQ(OnboardingTexts::body().count(QStringLiteral("\n\n")), 3);
    EXPECT_FALSE(OnboardingTexts::body().contains(QStringLiteral("macOS")));
    EXPECT_FALSE(OnboardingTexts::body().contains(QStringLiteral("System Settings")));

    const auto* title = child<QLabel>("title");
    EXPECT_EQ(title->font().pixelSize(), 18);
    EXPECT_EQ(title->font().weight(), QFont::DemiBold);
    const auto* body = child<QLabel>("body");
    EXPECT_EQ(body->font().pixelSize(), 12);
    // The four paragraphs fit the body's frame.
    EXPECT_LE(body->heightForWidth(body->width()), body->height());
    EXPECT_TRUE(body->wordWrap());
    EXPECT_EQ(body->foregroundRole(), QPalette::PlaceholderText);
    EXPECT_TRUE(child<QPushButton>("open")->isDefault());
    EXPECT_FALSE(child<QPushButton>("quit")->isDefault());

    if (const char* dir = std::getenv("KIVO_SCREENSHOT_DIR")) {
        dialog->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/onboarding.png"));
    }
}

// Every outcome of the grant is said under the body, in words that tell the causes apart and say
// what to do; the buttons move down by that line and nothing is cut.
TEST_F(OnboardingWindowTest, EachGrantOutcomeIsSaidUnderTheBody) {
    ASSERT_TRUE(requests.observer);
    const int overflow = std::max(0, child<QLabel>("body")->heightForWidth(410) - 176);
    EXPECT_EQ(child<QLabel>("outcome")->isVisible(), false); // nothing asked yet
    struct Case {
        AccessOutcome outcome;
        std::string detail;
        const char* says; // a phrase that tells this outcome apart
    };
    const std::vector<Case> cases{
        {AccessOutcome::waiting, "", "Waiting for an administrator"},
        {AccessOutcome::dismissed, "", "closed before an administrator approved"},
        {AccessOutcome::notAllowed, "", "not allowed"},
        {AccessOutcome::noAgent, "", "No authentication agent"},
        {AccessOutcome::polkitUnreachable, "", "could not reach polkit"},
        {AccessOutcome::failed, "kivo-input-access: cannot write the rule: Read-only file system.",
         "cannot write the rule: Read-only file system"},
        {AccessOutcome::helpPageNotOpened, "/usr/share/kivo/help/input-access.html",
         "/usr/share/kivo/help/input-access.html"},
        {AccessOutcome::granted, "", "Access granted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        requests.observer({AccessGrant::pointer, c.outcome, c.detail});
        const auto* line = child<QLabel>("outcome");
        ASSERT_TRUE(line->isVisible());
        EXPECT_EQ(line->text(),
                  OnboardingTexts::outcome({AccessGrant::pointer, c.outcome, c.detail}));
        EXPECT_TRUE(line->text().contains(QString::fromUtf8(c.says))) << line->text().toStdString();
        const int height = line->heightForWidth(410);
        EXPECT_EQ(line->geometry(), QRect(30, 254 + overflow, 410, height));
        EXPECT_EQ(dialog->size(), QSize(470, 320 + overflow + height));
        EXPECT_EQ(child<QPushButton>("open")->geometry(),
                  QRect(236, 266 + overflow + height, 204, 32));
        EXPECT_EQ(child<QPushButton>("quit")->geometry().y(), 266 + overflow + height);
        if (c.outcome == AccessOutcome::noAgent) {
            if (const char* dir = std::getenv("KIVO_SCREENSHOT_DIR")) {
                dialog->grab().save(QString::fromLocal8Bit(dir) +
                                    QStringLiteral("/onboarding-no-agent.png"));
            }
        }
    }
}

TEST_F(OnboardingWindowTest, ReturnRunsTheGrantAndTheNextTickClosesTheWindow) {
    EXPECT_FALSE(delegate->detector().isRunning());
    child<QPushButton>("quit")->setFocus(); // Return belongs to the default button anyway
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_EQ(requests.calls, (std::vector<Call>{Call::pointer, Call::accessibilitySettings}));
    EXPECT_EQ(quits, 0);
    // The poll sees the grant at its next tick and starts capture; the widgets go soon after.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull() || !dialog->isVisible(), 10000);
    EXPECT_EQ(ticks, requests.ticksAtGrant + 1);
    EXPECT_TRUE(delegate->detector().isRunning());
    EXPECT_FALSE(delegate->trustTimerRunning());
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 5000);
}

TEST_F(OnboardingWindowTest, QuitAsksTheApplicationToEnd) {
    QTest::mouseClick(child<QPushButton>("quit"), Qt::LeftButton);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(requests.calls.empty());
}

TEST_F(OnboardingWindowTest, ClosingOnlyHidesAndThePollGoesOn) {
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_NE(delegate->onboardingWindow(), nullptr);
    gate.trusted = true;
    QTRY_VERIFY_WITH_TIMEOUT(delegate->detector().isRunning(), 10000);
    EXPECT_EQ(ticks, 1);
}

} // namespace
} // namespace kivo

int main(int argc, char** argv) {
    return kivo::test::runOnPrivateXServer(argc, argv, "onboarding tests");
}
