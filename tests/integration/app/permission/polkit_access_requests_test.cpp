// Guards the two input-grant requests: pkexec gets its no-text-agent option, the helper and
// exactly one word; no request blocks the main thread or starts twice while its prompt is open;
// every outcome is told apart from pkexec's status and messages (dismissed, not authorised, no
// agent, polkit unreachable, failed), logged in one line with the cause and reported to the
// observer; the help page opens at the right section, and one that cannot be shown is reported.

#include "app/permission/InputAccessProtocol.h"
#include "app/permission/PolkitAccessRequests.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace kivo {
namespace {

namespace fs = std::filesystem;
using Grant = PolkitAccessRequests::Grant;

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the event loop until `done` holds; a child that never ends fails the test after 20 s
// instead of hanging it.
bool spinUntil(const std::function<bool()>& done) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    return done();
}

const QString kHelpPage = QStringLiteral(KIVO_RESOURCE_DIR "/help/input-access.html");

class AccessRequests : public testing::Test {
protected:
    void SetUp() override {
        // Stands for the installed helper (pkexec is the stand-in, so it never runs).
        std::ofstream(helperPath.toStdString()) << "";
        fs::permissions(helperPath.toStdString(), fs::perms::owner_all);
        setenv("KIVO_FAKE_PKEXEC_DIR", scratch.path().c_str(), 1);
        QObject::connect(&requests, &PolkitAccessRequests::requestFinished,
                         [this](Grant grant, bool granted) {
                             finished.push_back({grant, granted});
                         });
        requests.setOutcomeObserver([this](const AccessResult& r) { outcomes.push_back(r); });
    }

    void answer(const std::string& file, const std::string& text) {
        std::ofstream(scratch.path() / file) << text;
    }
    // Each call as its arguments, e.g. {"/opt/.../kivo-input-access", "pointer"}.
    std::vector<std::vector<std::string>> calls() const {
        std::istringstream text(readFile(scratch.path() / "calls"));
        std::vector<std::vector<std::string>> result;
        for (std::string count; std::getline(text, count);) {
            std::vector<std::string> arguments(std::stoul(count));
            for (std::string& argument : arguments) {
                std::getline(text, argument);
            }
            result.push_back(arguments);
        }
        return result;
    }
    void waitForFinished(std::size_t count) {
        ASSERT_TRUE(spinUntil([&] { return finished.size() >= count; }))
            << finished.size() << " of " << count << " requests finished; log:\n"
            << testing::PrintToString(log.lines());
    }

    test::TempDir scratch;
    const QString helperPath =
        QString::fromStdString((scratch.path() / "kivo input-access").string());
    test::CapturingLog log;
    std::vector<QUrl> opened;
    bool openerSucceeds = true;
    PolkitAccessRequests requests{
        log, {KIVO_FAKE_PKEXEC, helperPath, kHelpPage}, [this](const QUrl& url) {
            opened.push_back(url);
            return openerSucceeds;
        }};
    std::vector<std::pair<Grant, bool>> finished;
    std::vector<AccessResult> outcomes;
};

TEST_F(AccessRequests, RunPkexecWithTheHelperAndTheOneWordOfEachGrant) {
    requests.requestPointerAccess();
    waitForFinished(1);
    requests.requestKeyboardAccess();
    waitForFinished(2);

    const std::string noTextAgent = "--disable-internal-agent";
    EXPECT_EQ(calls(), (std::vector<std::vector<std::string>>{
                           {noTextAgent, helperPath.toStdString(), "pointer"},
                           {noTextAgent, helperPath.toStdString(), "keyboard"}}));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"[Purlo] Input access request (pointer): granted.",
                                        "[Purlo] Input access request (keyboard): granted."}));
    EXPECT_EQ(finished, (std::vector<std::pair<Grant, bool>>{{Grant::pointer, true},
                                                             {Grant::keyboard, true}}));
    ASSERT_EQ(outcomes.size(), 4U); // each: waiting while polkit asks, then granted
    EXPECT_EQ(outcomes[0].outcome, AccessOutcome::waiting);
    EXPECT_EQ(outcomes[1].outcome, AccessOutcome::granted);
    EXPECT_EQ(outcomes[3].grant, Grant::keyboard);
}

struct OutcomeCase {
    const char* name;
    int status;
    const char* stderrText;
    AccessOutcome outcome;
    const char* expectedLine;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) {
    *out << c.name;
}

class AccessRequestOutcome : public AccessRequests,
                             public testing::WithParamInterface<OutcomeCase> {};

TEST_P(AccessRequestOutcome, IsLoggedInOneLine) {
    answer("status", std::to_string(GetParam().status));
    answer("stderr", GetParam().stderrText);

    requests.requestKeyboardAccess();
    waitForFinished(1);

    EXPECT_EQ(log.lines(), std::vector<std::string>{GetParam().expectedLine});
    EXPECT_EQ(finished, (std::vector<std::pair<Grant, bool>>{{Grant::keyboard, false}}));
    EXPECT_FALSE(requests.isRunning(Grant::keyboard));
    ASSERT_EQ(outcomes.size(), 2U);
    EXPECT_EQ(outcomes[0].outcome, AccessOutcome::waiting);
    EXPECT_EQ(outcomes[1].grant, Grant::keyboard);
    EXPECT_EQ(outcomes[1].outcome, GetParam().outcome) << toString(outcomes[1].outcome);
}

// pkexec's own words for each cause (polkit 122, pkexec(1)); the log keeps every line, so the
// one that says what happened is never the one dropped.
INSTANTIATE_TEST_SUITE_P(
    ExitStatuses, AccessRequestOutcome,
    testing::Values(
        OutcomeCase{
            "Dismissed", 126, "Error executing command as another user: Request dismissed\n",
            AccessOutcome::dismissed,
            "[Purlo] Input access request (keyboard): dismissed: Error executing command as "
            "another user: Request dismissed."},
        OutcomeCase{"NotAuthorised", 127,
                    "Error executing command as another user: Not authorized\n\nThis incident "
                    "has been reported.\n",
                    AccessOutcome::notAllowed,
                    "[Purlo] Input access request (keyboard): not authorised: Error executing "
                    "command as another user: Not authorized. This incident has been reported."},
        OutcomeCase{"NoAgent", 127,
                    "Error executing command as another user: No authentication agent found.\n",
                    AccessOutcome::noAgent,
                    "[Purlo] Input access request (keyboard): no authentication agent: Error "
                    "executing command as another user: No authentication agent found."},
        OutcomeCase{"NoTerminalForTextAgent", 127,
                    "Error creating textual authentication agent: Error opening current "
                    "controlling terminal for the process (`/dev/tty'): No such device or "
                    "address\n",
                    AccessOutcome::noAgent,
                    "[Purlo] Input access request (keyboard): no authentication agent: Error "
                    "creating textual authentication agent: Error opening current controlling "
                    "terminal for the process (`/dev/tty'): No such device or address."},
        OutcomeCase{"PolkitUnreachable", 127,
                    "Error getting authority: Error initializing authority: Could not connect: "
                    "No such file or directory\n",
                    AccessOutcome::polkitUnreachable,
                    "[Purlo] Input access request (keyboard): polkit unreachable: Error getting "
                    "authority: Error initializing authority: Could not connect: No such file or "
                    "directory."},
        OutcomeCase{"PolkitGone", 127,
                    "Error checking for authorization io.kivo.Kivo.input-access.keyboard: "
                    "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name "
                    "org.freedesktop.PolicyKit1 was not provided by any .service files\n",
                    AccessOutcome::polkitUnreachable,
                    "[Purlo] Input access request (keyboard): polkit unreachable: Error checking "
                    "for authorization io.kivo.Kivo.input-access.keyboard: "
                    "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name "
                    "org.freedesktop.PolicyKit1 was not provided by any .service files."},
        OutcomeCase{"PkexecFailed", 127, "Refusing to render service to dead parents.\n",
                    AccessOutcome::failed,
                    "[Purlo] Input access request (keyboard): failed: Refusing to render service "
                    "to dead parents."},
        OutcomeCase{"HelperFailed", 1,
                    "kivo-input-access: cannot open /etc/udev/rules.d: Read-only file system\n",
                    AccessOutcome::failed,
                    "[Purlo] Input access request (keyboard): failed: kivo-input-access: cannot "
                    "open /etc/udev/rules.d: Read-only file system."},
        OutcomeCase{"HelperRefused", 3, "kivo-input-access: must run as root, through pkexec\n",
                    AccessOutcome::failed,
                    "[Purlo] Input access request (keyboard): failed: status 3: "
                    "kivo-input-access: must run as root, through pkexec."}),
    [](const testing::TestParamInfo<OutcomeCase>& param) { return std::string(param.param.name); });

// While an authentication prompt is open the request returns at once, a second request of the
// same grant starts nothing, and the other grant is still its own request.
TEST_F(AccessRequests, ARequestWaitingForItsPromptIsNotStartedTwice) {
    for (const char* word : {"pointer", "keyboard"}) {
        ASSERT_EQ(mkfifo((scratch.path() / (std::string("hold-") + word)).c_str(), 0600), 0);
    }
    requests.requestPointerAccess();
    requests.requestPointerAccess();
    requests.requestKeyboardAccess();
    EXPECT_TRUE(requests.isRunning(Grant::pointer));
    EXPECT_TRUE(requests.isRunning(Grant::keyboard));
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "[Purlo] Input access request (pointer) already waiting for an "
                               "answer."});

    for (const char* word : {"pointer", "keyboard"}) {
        // Blocks until that child opens its FIFO, which it does only once it runs.
        const int fd = open((scratch.path() / (std::string("hold-") + word)).c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "go\n", 3), 3);
        close(fd);
    }
    waitForFinished(2);

    EXPECT_EQ(calls().size(), 2u);
    EXPECT_FALSE(requests.isRunning(Grant::pointer));
    fs::remove(scratch.path() / "hold-pointer");
    requests.requestPointerAccess(); // a finished request can be made again
    waitForFinished(3);
    EXPECT_EQ(calls().size(), 3u);
}

TEST_F(AccessRequests, AMissingHelperAsksForNoPassword) {
    PolkitAccessRequests missing(log,
                                 {KIVO_FAKE_PKEXEC, "/nonexistent/kivo-input-access", kHelpPage});
    bool granted = true;
    QObject::connect(&missing, &PolkitAccessRequests::requestFinished,
                     [&](Grant, bool outcome) { granted = outcome; });

    missing.requestPointerAccess();

    EXPECT_FALSE(granted);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[Purlo] Input access request (pointer): failed: "
                                       "/nonexistent/kivo-input-access is not installed."});
    EXPECT_FALSE(missing.isRunning(Grant::pointer));
}

TEST_F(AccessRequests, APkexecThatCannotStartIsLoggedAndTheGrantCanBeAskedAgain) {
    PolkitAccessRequests broken(log, {"/nonexistent/pkexec", helperPath, kHelpPage}, {});
    std::vector<bool> grants;
    QObject::connect(&broken, &PolkitAccessRequests::requestFinished,
                     [&](Grant, bool granted) { grants.push_back(granted); });

    broken.requestPointerAccess();
    ASSERT_TRUE(spinUntil([&] { return !grants.empty(); }));
    broken.requestPointerAccess();
    ASSERT_TRUE(spinUntil([&] { return grants.size() == 2; }));

    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.lines()[0].starts_with(
        "[Purlo] Input access request (pointer): failed: could not start /nonexistent/pkexec: "))
        << log.lines()[0];
    EXPECT_EQ(grants, (std::vector<bool>{false, false}));
}

// The request and the helper's test build together, with a stand-in pkexec that authorises the
// way pkexec does (cleared environment, PKEXEC_UID): the rule lands under the helper's root.
TEST(AccessRequestThroughTheHelper, InstallsTheRuleAndLogsTheGrant) {
    const fs::path root = KIVO_HELPER_TEST_ROOT;
    fs::remove_all(root);
    fs::create_directories(root);
    test::CapturingLog log;
    PolkitAccessRequests requests(log, {KIVO_AUTHORISING_PKEXEC, KIVO_HELPER_TEST_BUILD, kHelpPage},
                                  [](const QUrl&) { return true; });
    bool done = false;
    QObject::connect(&requests, &PolkitAccessRequests::requestFinished,
                     [&](Grant, bool) { done = true; });

    requests.requestKeyboardAccess();
    ASSERT_TRUE(spinUntil([&] { return done; }));

    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[Purlo] Input access request (keyboard): granted."});
    EXPECT_EQ(readFile(root / "etc/udev/rules.d" / input_access::kKeyboardRuleFile),
              readFile(fs::path(KIVO_RESOURCE_DIR) / "udev" / input_access::kKeyboardRuleFile));
    EXPECT_EQ(readFile(root / "udevadm-calls"),
              "control --reload\ntrigger --subsystem-match=input --action=change\n");
    fs::remove_all(root);
}

TEST_F(AccessRequests, OpenTheHelpPageAtTheSectionOfEachGrant) {
    requests.openAccessibilitySettings();
    requests.openInputMonitoringSettings();

    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toLocalFile(), kHelpPage);
    EXPECT_EQ(opened[0].fragment(), "pointer");
    EXPECT_EQ(opened[1].toLocalFile(), kHelpPage);
    EXPECT_EQ(opened[1].fragment(), "keyboard");
    EXPECT_TRUE(log.lines().empty());
    // The sections the links land on, and the undo section, exist in the shipped page.
    const std::string page = readFile(kHelpPage.toStdString());
    for (const char* anchor : {"id=\"pointer\"", "id=\"keyboard\"", "id=\"undo\""}) {
        EXPECT_NE(page.find(anchor), std::string::npos) << anchor;
    }
}

TEST_F(AccessRequests, AMissingPageOpensNothingAndAFailedOpenIsLoggedAndReported) {
    PolkitAccessRequests missing(log, {KIVO_FAKE_PKEXEC, helperPath, "/nonexistent/help.html"},
                                 [this](const QUrl& url) {
                                     opened.push_back(url);
                                     return true;
                                 });
    missing.setOutcomeObserver([this](const AccessResult& r) { outcomes.push_back(r); });
    missing.openAccessibilitySettings();
    EXPECT_TRUE(opened.empty());

    openerSucceeds = false;
    requests.openInputMonitoringSettings();

    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "[Purlo] Input access help page missing: /nonexistent/help.html",
                  "[Purlo] Could not open the input access help page: " +
                      QUrl::fromLocalFile(kHelpPage).toString().toStdString() + "#keyboard"}));
    ASSERT_EQ(outcomes.size(), 2U);
    EXPECT_EQ(outcomes[0].outcome, AccessOutcome::helpPageNotOpened);
    EXPECT_EQ(outcomes[0].grant, Grant::pointer);
    EXPECT_EQ(outcomes[0].detail, "/nonexistent/help.html");
    EXPECT_EQ(outcomes[1].outcome, AccessOutcome::helpPageNotOpened);
    EXPECT_EQ(outcomes[1].detail, kHelpPage.toStdString());
}

TEST(AccessRequestPaths, TheHelperBesideTheExecutableWinsOverTheBuildTreesOne) {
    test::TempDir prefix;
    fs::create_directories(prefix.path() / "bin");
    const QString bin = QString::fromStdString((prefix.path() / "bin").string());
    EXPECT_EQ(PolkitAccessRequests::helperPathFor(bin), KIVO_BUILD_TREE_HELPER);

    const fs::path helper = prefix.path() / "libexec/kivo/kivo-input-access";
    fs::create_directories(helper.parent_path());
    std::ofstream(helper) << "";
    EXPECT_EQ(PolkitAccessRequests::helperPathFor(bin), QString::fromStdString(helper.string()));

    const fs::path page = prefix.path() / "share/kivo/help/input-access.html";
    EXPECT_EQ(PolkitAccessRequests::helpPagePathFor(bin), kHelpPage);
    fs::create_directories(page.parent_path());
    std::ofstream(page) << "";
    EXPECT_EQ(PolkitAccessRequests::helpPagePathFor(bin), QString::fromStdString(page.string()));
}

} // namespace
} // namespace kivo

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
