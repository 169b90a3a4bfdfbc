// Guards who may tell Kivo where the focus is on KDE's Wayland session: only the connection that
// owns org.kde.KWin now. Anyone else is refused and changes nothing, and what KWin reported goes
// stale (the focus is reported gone) when KWin leaves the bus or another process takes its name.
#include "core/quiet/KWinFocusReports.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kivo {
namespace {

struct Recorder {
    std::vector<std::optional<FocusedWindow>> reports;
    KWinFocusReports reportsFrom{
        [this](const std::optional<FocusedWindow>& window) { reports.push_back(window); }};
};

const FocusedWindow kFirefox{"firefox-esr", "firefox-esr", "", 0, false};

TEST(KWinFocusReports, OnlyTheCurrentOwnerOfKWinsNameIsBelieved) {
    struct Case {
        const char* what;
        const char* owner;
        const char* sender;
        KWinFocusReports::Verdict verdict;
    };
    const Case cases[] = {
        {"the owner", ":1.7", ":1.7", KWinFocusReports::Verdict::accepted},
        {"another client", ":1.7", ":1.42", KWinFocusReports::Verdict::notKWin},
        {"a prefix of the owner", ":1.70", ":1.7", KWinFocusReports::Verdict::notKWin},
        {"the well-known name instead of the unique one", ":1.7", "org.kde.KWin",
         KWinFocusReports::Verdict::notKWin},
        {"an empty sender while KWin is absent", "", "", KWinFocusReports::Verdict::notKWin},
        {"anyone while KWin is absent", "", ":1.7", KWinFocusReports::Verdict::notKWin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        r.reportsFrom.ownerChanged(c.owner);
        EXPECT_EQ(r.reportsFrom.report(c.sender, kFirefox), c.verdict);
        if (c.verdict == KWinFocusReports::Verdict::accepted) {
            ASSERT_EQ(r.reports.size(), 1U);
            EXPECT_EQ(r.reports[0], kFirefox);
        } else {
            EXPECT_TRUE(r.reports.empty()) << "a refused report changed the focus";
            EXPECT_FALSE(r.reportsFrom.reporting());
        }
    }
}

TEST(KWinFocusReports, ANoWindowReportClearsTheFocus) {
    Recorder r;
    r.reportsFrom.ownerChanged(":1.7");
    ASSERT_EQ(r.reportsFrom.report(":1.7", kFirefox), KWinFocusReports::Verdict::accepted);
    ASSERT_EQ(r.reportsFrom.report(":1.7", FocusedWindow{}), KWinFocusReports::Verdict::accepted);
    ASSERT_EQ(r.reports.size(), 2U);
    EXPECT_EQ(r.reports[1], std::nullopt);
}

TEST(KWinFocusReports, KWinLeavingOrBeingReplacedMakesItsLastReportStale) {
    Recorder r;
    r.reportsFrom.ownerChanged(":1.7");
    r.reportsFrom.report(":1.7", kFirefox);
    r.reportsFrom.ownerChanged(":1.7"); // the same owner again: still current
    ASSERT_EQ(r.reports.size(), 1U);

    r.reportsFrom.ownerChanged(":1.9"); // replaced: its predecessor's report ends
    ASSERT_EQ(r.reports.size(), 2U);
    EXPECT_EQ(r.reports[1], std::nullopt);
    EXPECT_EQ(r.reportsFrom.report(":1.7", kFirefox), KWinFocusReports::Verdict::notKWin)
        << "the old KWin is believed after it lost the name";
    EXPECT_EQ(r.reportsFrom.report(":1.9", kFirefox), KWinFocusReports::Verdict::accepted);

    r.reportsFrom.ownerChanged(""); // gone
    ASSERT_EQ(r.reports.size(), 4U);
    EXPECT_EQ(r.reports[3], std::nullopt);
    r.reportsFrom.ownerChanged(":1.12"); // a new KWin that has not reported: nothing to end
    EXPECT_EQ(r.reports.size(), 4U);
}

} // namespace
} // namespace kivo
