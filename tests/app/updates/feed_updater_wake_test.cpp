// The update check's 24 h interval across sleep: the timer counts only time awake, so after a
// wake a check that is overdue by the wall clock runs once (after the wake delay), and a wake
// before it is due, a second wake, or a wall clock set back runs none. Clocks are injected; the
// fetcher records and answers at once with "no network".
#include "app/updates/FeedUpdater.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <vector>

namespace kivo {
namespace {

using namespace std::chrono_literals;
using WallTime = std::chrono::system_clock::time_point;

class OfflineFetcher final : public FeedFetcher {
public:
    explicit OfflineFetcher(int& fetches) : fetches_(fetches) {}
    void fetch(const QUrl&, Done done) override {
        ++fetches_;
        FetchResult result;
        result.status = FetchResult::Status::networkError;
        result.detail = "offline";
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done = std::move(done), result] { done(result); },
            Qt::QueuedConnection);
    }

private:
    int& fetches_;
};

class SilentNotifier final : public UpdateNotifier {
public:
    void showUpdateAvailable(const FeedRelease&, const ReleaseVersion&) override {}
    void showUpToDate(const ReleaseVersion&) override {}
    void showCheckFailed(const std::string&) override {}
    void showUpdatesComeFrom(UpdateSource) override {}
};

TEST(UpdateCheckOverdue, MoreThanOneIntervalByTheWallClock) {
    const WallTime last{std::chrono::hours(1000)};
    struct Case {
        std::optional<WallTime> last;
        WallTime now;
        bool overdue;
    };
    const Case cases[] = {
        {std::nullopt, last + 48h, false}, // no check yet: the first one is queued
        {last, last + 23h + 59min, false}, // not due
        {last, last + 24h, false},         // exactly one interval: the timer's own moment
        {last, last + 24h + 1s, true},     // overdue
        {last, last + 24h * 10, true},     // a long sleep: still one check
        {last, last - 5h, false},          // wall clock set back
    };
    for (const Case& c : cases) {
        EXPECT_EQ(updateCheckOverdue(c.last, c.now, 24h), c.overdue) << (c.now - last).count();
    }
}

class FeedUpdaterWake : public ::testing::Test {
protected:
    FeedUpdaterWake()
        : updater(
              FeedUpdaterSettings{QUrl(QStringLiteral("https://updates.kivo.example/feed.json")),
                                  "3q2+7wAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
                                  ReleaseVersion{{1, 0}, 1}, 24h, [this] { return wall; }, 0ms},
              std::make_unique<OfflineFetcher>(fetches), std::make_unique<SilentNotifier>(), log) {}

    // Runs what the event loop has queued (timers of 0 ms and the fetcher's answers).
    void drain() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }

    WallTime wall{std::chrono::hours(500000)};
    int fetches = 0;
    test::CapturingLog log;
    FeedUpdater updater;
};

TEST_F(FeedUpdaterWake, AnOverdueCheckRunsOnceAfterAWake) {
    updater.start();
    drain();
    ASSERT_EQ(fetches, 1); // the check at start
    ASSERT_EQ(updater.state(), FeedUpdater::CheckState::idle);

    // Asleep most of two days: the awake-time timer is far from due, the wall clock is past it.
    wall += 40h;
    updater.systemDidWake();
    updater.systemDidWake(); // a second wake signal before the check ran
    drain();
    EXPECT_EQ(fetches, 2);

    // A wake soon after: the check just ran, nothing is due.
    wall += 2h;
    updater.systemDidWake();
    drain();
    EXPECT_EQ(fetches, 2);

    // More than an interval after the wake's check: due again.
    wall += 22h + 1s;
    updater.systemDidWake();
    drain();
    EXPECT_EQ(fetches, 3);
}

TEST_F(FeedUpdaterWake, AWakeBeforeItIsDueOrBeforeStartChecksNothing) {
    updater.systemDidWake(); // not started: no checks at all
    drain();
    EXPECT_EQ(fetches, 0);

    updater.start();
    drain();
    ASSERT_EQ(fetches, 1);
    wall += 23h;
    updater.systemDidWake();
    drain();
    EXPECT_EQ(fetches, 1);

    wall -= 30h; // the clock was set back
    updater.systemDidWake();
    drain();
    EXPECT_EQ(fetches, 1);
}

TEST_F(FeedUpdaterWake, AUserCheckCountsAsTheLastCheck) {
    updater.start();
    drain();
    wall += 20h;
    updater.checkForUpdatesByUser();
    drain();
    ASSERT_EQ(fetches, 2);
    wall += 10h; // 30 h after the first check, 10 h after the user's
    updater.systemDidWake();
    drain();
    EXPECT_EQ(fetches, 2);
}

} // namespace
} // namespace kivo
