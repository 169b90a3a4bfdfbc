// Guards the start-only-when-configured rule with the real updater behind it: a placeholder
// feed or key means no request ever leaves and no window opens, even when the user asks.
#include "LoopbackHttpServer.h"
#include "app/updates/BuiltInUpdater.h"
#include "app/updates/FeedUpdater.h"
#include "app/updates/NetworkFeedFetcher.h"
#include "app/updates/TestSigningKey.h"
#include "app/updates/UpdateDialogs.h"
#include "app/updates/UpdaterController.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

namespace kivo {
namespace {

constexpr const char* kSkipLine = "[Purlo] Update feed not configured yet — skipping check.";

int visibleWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        count += widget->isVisible() ? 1 : 0;
    }
    return count;
}

struct Rig {
    test::LoopbackHttpServer server;
    test::TestSigningKey key;
    test::CapturingLog log;
    FeedUpdater* updater = nullptr;

    std::unique_ptr<UpdaterController> controller(const QString& path, const std::string& key_) {
        const QByteArray feed = test::feedDocument("9.0", 1);
        server.serve(path, feed);
        server.serve(path + ".sig", key.sign(feed));
        url = server.url(path).toString().toStdString();
        publicKey = key_;
        auto real = std::make_unique<FeedUpdater>(
            FeedUpdaterSettings{server.url(path), publicKey, ReleaseVersion{{1, 0}, 1}},
            std::make_unique<NetworkFeedFetcher>(), std::make_unique<UpdateDialogs>(), log);
        updater = real.get();
        return std::make_unique<UpdaterController>(FeedEntries{url, publicKey}, std::move(real),
                                                   log);
    }
    std::string url;
    std::string publicKey;
};

TEST(UnconfiguredUpdater, NeverFetchesNorShowsEvenWhenTheUserAsks) {
    const int windowsBefore = visibleWindows();
    for (const bool placeholderFeed : {true, false}) {
        Rig rig;
        auto controller =
            placeholderFeed
                ? rig.controller("/EXAMPLE-REPLACE-ME/feed.json", rig.key.publicKeyBase64())
                : rig.controller("/feed.json", "REPLACE_WITH_ED25519_PUBLIC_KEY");
        EXPECT_FALSE(controller->feedConfigured());
        controller->checkForUpdates();
        controller->checkForUpdates();
        // One turn of the event loop puts a started updater's first check in flight.
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.updater->state(), FeedUpdater::CheckState::idle);
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.server.connections(), 0);
        EXPECT_EQ(rig.log.lines(), (std::vector<std::string>{kSkipLine, kSkipLine}));
        EXPECT_EQ(visibleWindows(), windowsBefore);
    }
}

// The same rig with a real key does fetch and show: the observation above can see a check.
TEST(UnconfiguredUpdater, TheSameRigConfiguredChecksAtOnce) {
    Rig rig;
    auto controller = rig.controller("/feed.json", rig.key.publicKeyBase64());
    EXPECT_TRUE(controller->feedConfigured());
    EXPECT_EQ(rig.updater->state(), FeedUpdater::CheckState::idle); // not inside the launch
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.updater->state(), FeedUpdater::CheckState::fetchingFeed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.updater->checksFinished() == 1; }, 10000));
    EXPECT_EQ(rig.server.requests().size(), 2);
    EXPECT_EQ(rig.log.lines().size(), 1u);
    EXPECT_TRUE(rig.log.lines()[0].starts_with("[Purlo] Update available: Kivo 9.0 (build 1)"));
}

// This build was made without a feed, so the app's own wrapper stays off.
TEST(UnconfiguredUpdater, TheBuildsOwnWrapperIsOffWithPlaceholders) {
    test::CapturingLog log;
    auto controller = createBuiltInUpdaterController(log);
    if (controller->feedConfigured()) {
        GTEST_SKIP() << "this build was configured with a real update feed";
    }
    const int windowsBefore = visibleWindows();
    controller->checkForUpdates();
    QCoreApplication::processEvents();
    EXPECT_EQ(log.lines(), std::vector<std::string>{kSkipLine});
    EXPECT_EQ(visibleWindows(), windowsBefore);
}

} // namespace
} // namespace kivo
