// Guards the path a real feed takes, https: a feed from a server whose certificate the client
// trusts is checked as usual, and one whose certificate it does not trust is never read.
#include "LoopbackHttpServer.h"
#include "RecordingNotifier.h"
#include "TestCertificate.h"
#include "app/updates/FeedUpdater.h"
#include "app/updates/NetworkFeedFetcher.h"
#include "app/updates/TestSigningKey.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <optional>

namespace kivo {
namespace {

struct TlsRig {
    test::TestCertificate certificate;
    test::LoopbackHttpServer server{certificate.server()};
    test::TestSigningKey key;
    test::CapturingLog log;
    test::RecordingNotifier::Shown shown;

    std::unique_ptr<FeedUpdater> updater(const std::optional<QSslConfiguration>& clientTls) {
        const QByteArray feed = test::feedDocument("1.5.0", 1);
        server.serve("/feed.json", feed);
        server.serve("/feed.json.sig", key.sign(feed));
        auto fetcher = std::make_unique<NetworkFeedFetcher>();
        if (clientTls) {
            fetcher->setTlsConfiguration(*clientTls);
        }
        return std::make_unique<FeedUpdater>(
            FeedUpdaterSettings{server.url("/feed.json"), key.publicKeyBase64(),
                                ReleaseVersion{{1, 4, 2}, 7}},
            std::move(fetcher), std::make_unique<test::RecordingNotifier>(shown), log);
    }
    static bool checkOnce(FeedUpdater& updater) {
        updater.checkForUpdatesByUser();
        return QTest::qWaitFor([&] { return updater.checksFinished() == 1; }, 10000);
    }
};

TEST(UpdaterOverTls, TrustedServerFeedIsCheckedAndShown) {
    TlsRig rig;
    auto updater = rig.updater(rig.certificate.clientTrustingOnlyThis());
    ASSERT_TRUE(TlsRig::checkOnce(*updater));
    EXPECT_EQ(rig.shown.updates.size(), 1u);
    EXPECT_EQ(rig.log.lines(),
              std::vector<std::string>{"[Purlo] Update available: Kivo 1.5.0 (build 1) (running "
                                       "1.4.2 (build 7))."});
    EXPECT_EQ(rig.server.requests(), (QList<QString>{"/feed.json", "/feed.json.sig"}));
}

TEST(UpdaterOverTls, UntrustedCertificateIsRefusedBeforeAnyRequest) {
    TlsRig rig;
    auto updater = rig.updater(std::nullopt); // the system's authorities: ours is not among them
    ASSERT_TRUE(TlsRig::checkOnce(*updater));
    EXPECT_TRUE(rig.shown.updates.empty());
    EXPECT_EQ(rig.shown.failures.size(), 1u);
    ASSERT_EQ(rig.log.lines().size(), 1u);
    const std::string prefix = "[Purlo] Update check failed: could not fetch " +
                               rig.server.url("/feed.json").toString().toStdString() + ": ";
    EXPECT_TRUE(rig.log.lines()[0].starts_with(prefix)) << rig.log.lines()[0];
    EXPECT_TRUE(rig.server.requests().isEmpty());
}

} // namespace
} // namespace kivo
