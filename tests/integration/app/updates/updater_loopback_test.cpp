// Guards the updater as it meets a real HTTP server: a newer signed feed is shown once; a bad
// or missing signature, a malformed feed, an HTTP error, a stalled or oversized answer, a
// refused address and an older release each show nothing and leave exactly one log line.
#include "LoopbackHttpServer.h"
#include "RecordingNotifier.h"
#include "app/updates/FeedUpdater.h"
#include "app/updates/NetworkFeedFetcher.h"
#include "app/updates/TestSigningKey.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace kivo {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpServer;

constexpr int kWaitMs = 10000; // a cap for a fault; loopback checks end in milliseconds

class UpdaterOverLoopback : public ::testing::Test {
protected:
    std::unique_ptr<FeedUpdater> makeUpdater(const QUrl& feedUrl, FetchLimits limits = {},
                                             std::chrono::milliseconds interval = 24h) {
        auto fetcher = std::make_unique<NetworkFeedFetcher>(limits);
        fetcher_ = fetcher.get();
        return std::make_unique<FeedUpdater>(
            FeedUpdaterSettings{feedUrl, key.publicKeyBase64(), running, interval},
            std::move(fetcher), std::make_unique<test::RecordingNotifier>(shown), log);
    }
    void serveSigned(const QByteArray& feed) {
        server.serve("/feed.json", feed);
        server.serve("/feed.json.sig", key.sign(feed));
    }
    // Waits for the updater's next check to end; false if none ends within the cap.
    bool waitForCheck(const FeedUpdater& updater) {
        const int expected = ++checksAwaited_[&updater];
        return QTest::qWaitFor([&] { return updater.checksFinished() >= expected; }, kWaitMs) &&
               updater.checksFinished() == expected;
    }
    QString port() const { return QString::number(server.url("/").port()); }

    LoopbackHttpServer server;
    test::TestSigningKey key;
    test::CapturingLog log;
    test::RecordingNotifier::Shown shown;
    const ReleaseVersion running{{1, 4, 2}, 7};
    NetworkFeedFetcher* fetcher_ = nullptr;
    std::map<const FeedUpdater*, int> checksAwaited_;
};

TEST_F(UpdaterOverLoopback, NewerSignedFeedIsShownOnceAndNothingStaysAlive) {
    serveSigned(test::feedDocument("1.5.0", 1));
    auto updater = makeUpdater(server.url("/feed.json"));
    updater->start();
    ASSERT_TRUE(waitForCheck(*updater));

    ASSERT_EQ(shown.updates.size(), 1u);
    EXPECT_EQ(shown.total(), 1);
    EXPECT_EQ(shown.updates[0].version.describe(), "1.5.0 (build 1)");
    EXPECT_EQ(shown.updates[0].notes, "Quieter clicks.\nFaster start.");
    EXPECT_EQ(shown.updates[0].downloadUrl, QUrl("https://kivo.example/download"));
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "[Purlo] Update available: Kivo 1.5.0 (build 1) (running 1.4.2 "
                               "(build 7))."});
    EXPECT_EQ(server.requests(), (QList<QString>{"/feed.json", "/feed.json.sig"}));

    // Between checks only the periodic timer remains: every fetch's manager, reply and deadline
    // timer are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fetcher_->children().isEmpty());
}

TEST_F(UpdaterOverLoopback, RedirectsWithinThisMachineAreFollowed) {
    const QByteArray feed = test::feedDocument("2.0", 1);
    serveSigned(feed);
    server.route("/old.json", {302, {}, server.url("/feed.json").toEncoded(), false});
    server.route("/old.json.sig", {302, {}, "/feed.json.sig", false});
    auto updater = makeUpdater(server.url("/old.json"));
    updater->start();
    ASSERT_TRUE(waitForCheck(*updater));
    EXPECT_EQ(shown.updates.size(), 1u);
    EXPECT_EQ(server.requests(),
              (QList<QString>{"/old.json", "/feed.json", "/old.json.sig", "/feed.json.sig"}));
}

struct FailureRow {
    const char* name;
    // Sets up the server (and may change the feed's path or the fetch limits).
    std::function<void(LoopbackHttpServer&, const test::TestSigningKey&, FetchLimits&)> setUp;
    // The one line expected, with %1 standing for the server's port.
    const char* line;
};

void PrintTo(const FailureRow& row, std::ostream* out) {
    *out << row.name;
}

class AutomaticCheckThatFindsNothing : public UpdaterOverLoopback,
                                       public ::testing::WithParamInterface<FailureRow> {};

TEST_P(AutomaticCheckThatFindsNothing, LogsOneLine) {
    FetchLimits limits;
    GetParam().setUp(server, key, limits);
    auto updater = makeUpdater(server.url("/feed.json"), limits);
    updater->start();
    ASSERT_TRUE(waitForCheck(*updater));

    EXPECT_EQ(shown.total(), 0);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{
                  QString::fromUtf8(GetParam().line).replace("%1", port()).toStdString()});
}

const QByteArray kNewer = test::feedDocument("1.5.0", 1);

INSTANTIATE_TEST_SUITE_P(
    Feeds, AutomaticCheckThatFindsNothing,
    ::testing::Values(
        FailureRow{"SignedByAnotherKey",
                   [](LoopbackHttpServer& s, const test::TestSigningKey&, FetchLimits&) {
                       test::TestSigningKey other;
                       s.serve("/feed.json", kNewer);
                       s.serve("/feed.json.sig", other.sign(kNewer));
                   },
                   "[Purlo] Update check failed: the feed's signature does not match the public "
                   "signing key."},
        FailureRow{"SignatureOfAnotherDocument",
                   [](LoopbackHttpServer& s, const test::TestSigningKey& key, FetchLimits&) {
                       s.serve("/feed.json", kNewer);
                       s.serve("/feed.json.sig", key.sign(test::feedDocument("1.4.0", 1)));
                   },
                   "[Purlo] Update check failed: the feed's signature does not match the public "
                   "signing key."},
        FailureRow{"Unsigned",
                   [](LoopbackHttpServer& s, const test::TestSigningKey&, FetchLimits&) {
                       s.serve("/feed.json", kNewer);
                   },
                   "[Purlo] Update check failed: the feed is not signed "
                   "(http://127.0.0.1:%1/feed.json.sig answered HTTP 404)."},
        FailureRow{"GarbledSignature",
                   [](LoopbackHttpServer& s, const test::TestSigningKey&, FetchLimits&) {
                       s.serve("/feed.json", kNewer);
                       s.serve("/feed.json.sig", "<html>signature</html>");
                   },
                   "[Purlo] Update check failed: the feed's signature is not base64 of a 64-byte "
                   "Ed25519 signature."},
        FailureRow{"MalformedButSigned",
                   [](LoopbackHttpServer& s, const test::TestSigningKey& key, FetchLimits&) {
                       const QByteArray feed = R"({"version": "1.5.0", "build": 1})";
                       s.serve("/feed.json", feed);
                       s.serve("/feed.json.sig", key.sign(feed));
                   },
                   "[Purlo] Update check failed: malformed feed: \"notes\" is missing or not "
                   "text."},
        FailureRow{"FeedNotFound",
                   [](LoopbackHttpServer&, const test::TestSigningKey&, FetchLimits&) {},
                   "[Purlo] Update check failed: could not fetch "
                   "http://127.0.0.1:%1/feed.json: HTTP 404."},
        FailureRow{"FeedStalls",
                   [](LoopbackHttpServer& s, const test::TestSigningKey&, FetchLimits& limits) {
                       s.route("/feed.json", {200, {}, {}, true});
                       limits.deadline = 150ms;
                   },
                   "[Purlo] Update check failed: could not fetch "
                   "http://127.0.0.1:%1/feed.json: timed out after 150 ms."},
        FailureRow{"SignatureStalls",
                   [](LoopbackHttpServer& s, const test::TestSigningKey&, FetchLimits& limits) {
                       s.serve("/feed.json", kNewer);
                       s.route("/feed.json.sig", {200, {}, {}, true});
                       // Long enough for the feed itself to arrive on a loaded machine.
                       limits.deadline = 1000ms;
                   },
                   "[Purlo] Update check failed: could not fetch "
                   "http://127.0.0.1:%1/feed.json.sig: timed out after 1 s."},
        FailureRow{"FeedTooLarge",
                   [](LoopbackHttpServer& s, const test::TestSigningKey&, FetchLimits& limits) {
                       limits.maxBytes = 4096;
                       s.serve("/feed.json", QByteArray(5000, ' ') + kNewer);
                   },
                   "[Purlo] Update check failed: could not fetch "
                   "http://127.0.0.1:%1/feed.json: the answer is larger than 4096 bytes."},
        FailureRow{"OlderRelease",
                   [](LoopbackHttpServer& s, const test::TestSigningKey& key, FetchLimits&) {
                       const QByteArray feed = test::feedDocument("1.4.1", 50);
                       s.serve("/feed.json", feed);
                       s.serve("/feed.json.sig", key.sign(feed));
                   },
                   "[Purlo] Update check: Kivo 1.4.2 (build 7) is up to date (the feed offers "
                   "1.4.1 (build 50))."},
        FailureRow{"SameRelease",
                   [](LoopbackHttpServer& s, const test::TestSigningKey& key, FetchLimits&) {
                       const QByteArray feed = test::feedDocument("1.4.2", 7);
                       s.serve("/feed.json", feed);
                       s.serve("/feed.json.sig", key.sign(feed));
                   },
                   "[Purlo] Update check: Kivo 1.4.2 (build 7) is up to date (the feed offers "
                   "1.4.2 (build 7))."},
        FailureRow{"RedirectToOtherHostOverHttp",
                   [](LoopbackHttpServer& s, const test::TestSigningKey&, FetchLimits&) {
                       s.route("/feed.json", {302, {}, "http://192.0.2.1/feed.json", false});
                   },
                   "[Purlo] Update check refused: http://127.0.0.1:%1/feed.json redirected to "
                   "http://192.0.2.1/feed.json, "
                   "which is neither https nor plain http to a loopback host."}),
    [](const ::testing::TestParamInfo<FailureRow>& row) { return std::string(row.param.name); });

TEST_F(UpdaterOverLoopback, PlainHttpToAnotherMachineIsRefusedWithoutConnecting) {
    auto updater = makeUpdater(QUrl("http://192.0.2.1/kivo/feed.json"));
    updater->start();
    ASSERT_TRUE(waitForCheck(*updater));
    EXPECT_EQ(shown.total(), 0);
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "[Purlo] Update check refused: http://192.0.2.1/kivo/feed.json is "
                               "neither https nor plain http to a loopback host."});

    updater->checkForUpdatesByUser();
    ASSERT_TRUE(waitForCheck(*updater));
    EXPECT_EQ(shown.failures,
              std::vector<std::string>{"The update address is not a secure (https) address."});
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(UpdaterOverLoopback, ServerDownIsOneLine) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QUrl feedUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(closed.serverPort()));
    closed.close();
    auto updater = makeUpdater(feedUrl);
    updater->start();
    ASSERT_TRUE(waitForCheck(*updater));
    EXPECT_EQ(shown.total(), 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("[Purlo] Update check failed: could not fetch " +
                                           feedUrl.toString().toStdString() + ": "))
        << log.lines()[0];
}

TEST_F(UpdaterOverLoopback, UserCheckSaysUpToDateOrThatItCouldNotCheck) {
    const QByteArray feed = test::feedDocument("1.4.2", 7);
    serveSigned(feed);
    auto updater = makeUpdater(server.url("/feed.json"));
    updater->checkForUpdatesByUser();
    ASSERT_TRUE(waitForCheck(*updater));
    EXPECT_EQ(shown.upToDate, 1);
    EXPECT_EQ(shown.total(), 1);

    server.route("/feed.json", {404, "gone", {}, false});
    updater->checkForUpdatesByUser();
    ASSERT_TRUE(waitForCheck(*updater));
    EXPECT_EQ(shown.failures,
              std::vector<std::string>{"The update server could not be reached (HTTP 404)."});
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(UpdaterOverLoopback, UserCheckDuringAnAutomaticOneJoinsItFetchingOnce) {
    serveSigned(test::feedDocument("1.0", 1));
    auto updater = makeUpdater(server.url("/feed.json"));
    updater->start();
    updater->checkForUpdatesByUser();
    ASSERT_TRUE(waitForCheck(*updater));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(shown.upToDate, 1);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(UpdaterOverLoopback, ChecksOnStartAndAgainEachInterval) {
    // The product's schedule: one very coarse timer, 24 h, running only once started.
    auto daily = makeUpdater(server.url("/feed.json"));
    const auto timers = daily->findChildren<QTimer*>();
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers[0]->interval(), 24 * 60 * 60 * 1000);
    EXPECT_EQ(timers[0]->timerType(), Qt::VeryCoarseTimer);
    EXPECT_FALSE(timers[0]->isActive());
    daily->start();
    EXPECT_TRUE(timers[0]->isActive());
    ASSERT_TRUE(waitForCheck(*daily));
    daily.reset();

    // The same schedule shortened, to see the repeat happen.
    serveSigned(test::feedDocument("1.0", 1));
    const auto before = server.requests().size();
    auto updater = makeUpdater(server.url("/feed.json"), {}, 30ms);
    updater->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() >= before + 6; }, kWaitMs));
    updater.reset();
    EXPECT_EQ(shown.total(), 0); // automatic checks that find nothing newer show nothing
}

} // namespace
} // namespace kivo
