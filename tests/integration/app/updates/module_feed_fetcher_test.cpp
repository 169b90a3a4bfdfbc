// Guards the tray's update fetcher as it loads the update-fetch module: the built module loads
// into this process (which exports the application's symbols, as kivo does) and fetches from a
// real server; a missing, broken or foreign module makes every fetch end as "unavailable",
// later and never inside fetch(), with one log line, and a user's check says so in its box.
#include "LoopbackHttpServer.h"
#include "RecordingNotifier.h"
#include "app/updates/FeedUpdater.h"
#include "app/updates/ModuleFeedFetcher.h"
#include "app/updates/TestSigningKey.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <string>

namespace kivo {
namespace {

using namespace std::chrono_literals;

constexpr int kWaitMs = 10000; // a cap for a fault; loopback fetches end in milliseconds

std::optional<FetchResult> fetchOnce(FeedFetcher& fetcher, const QUrl& url, bool* calledInside) {
    std::optional<FetchResult> result;
    bool inside = true;
    fetcher.fetch(url, [&](FetchResult r) {
        *calledInside = *calledInside || inside;
        result = std::move(r);
    });
    inside = false;
    // A fetch that never ends leaves `result` empty; the caller asserts on it.
    static_cast<void>(QTest::qWaitFor([&] { return result.has_value(); }, kWaitMs));
    return result;
}

TEST(ModuleFeedFetcher, TheBuiltModuleLoadsAndFetchesFromARealServer) {
    test::LoopbackHttpServer server;
    server.serve("/feed.json", "{\"hello\": 1}");
    test::CapturingLog log;
    ModuleFeedFetcher fetcher(QStringLiteral(KIVO_FEED_FETCH_MODULE_FILE),
                              ModuleFeedFetcher::thisBuild(), log);
    EXPECT_EQ(fetcher.state(), ModuleFeedFetcher::State::notLoaded);
    bool calledInside = false;
    const auto result = fetchOnce(fetcher, server.url("/feed.json"), &calledInside);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->status, FetchResult::Status::ok) << describeFailure(*result);
    EXPECT_EQ(result->body, QByteArray("{\"hello\": 1}"));
    EXPECT_FALSE(calledInside);
    EXPECT_EQ(fetcher.state(), ModuleFeedFetcher::State::loaded);
    EXPECT_TRUE(log.lines().empty());
    // The loaded fetcher keeps its own policy: an address it refuses never reaches the network.
    const auto refused = fetchOnce(fetcher, QUrl("http://192.0.2.10/feed.json"), &calledInside);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->status, FetchResult::Status::refused);
    EXPECT_EQ(server.requests(), QList<QString>{"/feed.json"});
}

struct BrokenModule {
    const char* name;
    QString (*make)(const QTemporaryDir& dir); // the module's path
    std::string version;                       // the build the fetcher expects
    const char* reason;                        // in the log line and the results
};

void PrintTo(const BrokenModule& row, std::ostream* out) {
    *out << row.name;
}

class ModuleFetchRefused : public ::testing::TestWithParam<BrokenModule> {};

TEST_P(ModuleFetchRefused, EachFetchUnavailableOneLogLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = GetParam().make(dir);
    test::CapturingLog log;
    ModuleFeedFetcher fetcher(path, GetParam().version, log);
    for (int i = 0; i < 2; ++i) {
        bool calledInside = false;
        const auto result =
            fetchOnce(fetcher, QUrl("https://updates.kivo.example/feed.json"), &calledInside);
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(calledInside);
        EXPECT_EQ(result->status, FetchResult::Status::unavailable);
        EXPECT_NE(result->detail.find(path.toStdString()), std::string::npos) << result->detail;
        EXPECT_NE(result->detail.find(GetParam().reason), std::string::npos) << result->detail;
    }
    EXPECT_EQ(fetcher.state(), ModuleFeedFetcher::State::failed);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Update checks unavailable: cannot load " + path.toStdString()),
              std::string::npos)
        << log.lines()[0];
}

INSTANTIATE_TEST_SUITE_P(
    Bad, ModuleFetchRefused,
    ::testing::Values(
        BrokenModule{"Missing",
                     [](const QTemporaryDir& dir) { return dir.filePath("kivo-feed-fetch.so"); },
                     ModuleFeedFetcher::thisBuild(), "it is not installed"},
        BrokenModule{"NotALibrary",
                     [](const QTemporaryDir& dir) {
                         const QString path = dir.filePath("kivo-feed-fetch.so");
                         QFile file(path);
                         if (file.open(QIODevice::WriteOnly)) {
                             file.write("not a shared object\n");
                         }
                         return path;
                     },
                     ModuleFeedFetcher::thisBuild(), "kivo-feed-fetch.so"},
        BrokenModule{"WithoutEntry",
                     [](const QTemporaryDir&) {
                         return QLibraryInfo::path(QLibraryInfo::LibrariesPath) +
                                QStringLiteral("/libQt6Network.so.6");
                     },
                     ModuleFeedFetcher::thisBuild(), "it has no entry kivo_feed_fetch_module"},
        BrokenModule{
            "FromAnotherBuild",
            [](const QTemporaryDir&) { return QStringLiteral(KIVO_FEED_FETCH_MODULE_FILE); },
            "0.0.0+0", "it comes from another build"}),
    [](const ::testing::TestParamInfo<BrokenModule>& param) { return param.param.name; });

TEST(ModuleFeedFetcher, AUserCheckWithoutTheModuleSaysSoInItsBox) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("kivo-feed-fetch.so");
    test::CapturingLog log;
    test::RecordingNotifier::Shown shown;
    test::TestSigningKey key;
    FeedUpdater updater(
        FeedUpdaterSettings{QUrl("https://updates.kivo.example/feed.json"), key.publicKeyBase64(),
                            ReleaseVersion{{1, 4, 2}, 7}, 24h},
        std::make_unique<ModuleFeedFetcher>(path, ModuleFeedFetcher::thisBuild(), log),
        std::make_unique<test::RecordingNotifier>(shown), log);
    updater.checkForUpdatesByUser();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater.checksFinished() == 1; }, kWaitMs));
    EXPECT_EQ(shown.failures,
              std::vector<std::string>{
                  "Kivo cannot check for updates: its network module could not be loaded "
                  "(cannot load " +
                  path.toStdString() + ": it is not installed). Reinstalling Kivo restores it."});
    EXPECT_EQ(shown.total(), 1);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[1].find("could not fetch https://updates.kivo.example/feed.json: "
                                  "cannot load " +
                                  path.toStdString() + ": it is not installed"),
              std::string::npos)
        << log.lines()[1];
}

} // namespace
} // namespace kivo
