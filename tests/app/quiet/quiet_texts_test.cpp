// Guards what the user reads for each quiet reason: every reason has its own line, in English
// and in German, the application's name goes into its line, and the lines come in the reasons'
// order whatever the order of the reports.
#include "app/quiet/QuietTexts.h"
#include "settings_ui/Translation.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <set>

namespace kivo {
namespace {

QuietEntry entryOf(std::size_t i) {
    const auto reason = static_cast<QuietReason>(i);
    return {reason, QuietScope::everything(), reason == QuietReason::application ? "Firefox" : ""};
}

class QuietTexts : public ::testing::Test {
protected:
    void TearDown() override { installKivoTranslation(QLocale::c()); }
};

TEST_F(QuietTexts, EveryReasonHasItsOwnLineInEnglishAndGerman) {
    std::vector<QString> english;
    for (std::size_t i = 0; i < kQuietReasonCount; ++i) {
        english.push_back(quietReasonText(entryOf(i)));
        EXPECT_TRUE(english.back().startsWith(QStringLiteral("Quiet"))) << i;
    }
    EXPECT_EQ(english[0], QStringLiteral("Quiet \u2014 screen locked"));
    EXPECT_EQ(english[static_cast<std::size_t>(QuietReason::application)],
              QStringLiteral("Quiet in Firefox"));
    EXPECT_EQ(std::set<QString>(english.begin(), english.end()).size(), kQuietReasonCount);

    ASSERT_TRUE(installKivoTranslation(QLocale(QStringLiteral("de_DE"))));
    for (std::size_t i = 0; i < kQuietReasonCount; ++i) {
        const QString german = quietReasonText(entryOf(i));
        EXPECT_TRUE(german.startsWith(QStringLiteral("Still"))) << german.toStdString();
        EXPECT_NE(german, english[i]) << english[i].toStdString();
    }
    EXPECT_EQ(quietReasonText(entryOf(static_cast<std::size_t>(QuietReason::application))),
              QStringLiteral("Still in Firefox"));
}

TEST_F(QuietTexts, LinesFollowTheReasonsOrder) {
    test::RecordingSoundPlayer player;
    QuietState quiet(player);
    EXPECT_TRUE(quietReasonLines(quiet).isEmpty());
    quiet.report(QuietReason::game, QuietScope::everything());
    quiet.report(QuietReason::call, QuietScope::of({QuietTarget::typing}));
    EXPECT_EQ(quietReasonLines(quiet), (QStringList{QStringLiteral("Quiet \u2014 in a call"),
                                                    QStringLiteral("Quiet \u2014 game running")}));
}

} // namespace
} // namespace kivo
