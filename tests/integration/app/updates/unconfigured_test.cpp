// Guards the start-only-when-configured rule with the real updater behind it: a placeholder
// feed or key means no request ever leaves; a check the user asks for then says where this
// build's updates come from, in the small box a check's answer is shown in.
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
#include <QMessageBox>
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

    std::unique_ptr<UpdaterController> controller(const QString& path, const std::string& key_,
                                                  UpdateSource source = UpdateSource::sourceBuild) {
        const QByteArray feed = test::feedDocument("9.0", 1);
        server.serve(path, feed);
        server.serve(path + ".sig", key.sign(feed));
        url = server.url(path).toString().toStdString();
        publicKey = key_;
        auto shown = std::make_unique<UpdateDialogs>();
        dialogs = shown.get();
        auto real = std::make_unique<FeedUpdater>(
            FeedUpdaterSettings{server.url(path), publicKey, ReleaseVersion{{1, 0}, 1}},
            std::make_unique<NetworkFeedFetcher>(), std::move(shown), log);
        updater = real.get();
        return std::make_unique<UpdaterController>(FeedEntries{url, publicKey}, std::move(real),
                                                   log, dialogs, source);
    }
    UpdateDialogs* dialogs = nullptr;
    std::string url;
    std::string publicKey;
};

TEST(UnconfiguredUpdater, NeverFetchesAndTheUsersCheckSaysWhereUpdatesComeFrom) {
    struct Case {
        bool placeholderFeed;
        UpdateSource source;
        const char* text;
        const char* detail;
    };
    const Case cases[] = {
        {true, UpdateSource::packageManager, "Updates come from your package manager",
         "This Kivo was installed as a package, so your system’s software updates bring its new "
         "versions (for example “sudo apt update && sudo apt upgrade”)."},
        {false, UpdateSource::sourceBuild, "This build of Kivo does not check for updates",
         "It was built from source without an update feed. To update it, build it again from "
         "newer sources."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Rig rig;
        auto controller =
            c.placeholderFeed
                ? rig.controller("/EXAMPLE-REPLACE-ME/feed.json", rig.key.publicKeyBase64(),
                                 c.source)
                : rig.controller("/feed.json", "REPLACE_WITH_ED25519_PUBLIC_KEY", c.source);
        EXPECT_FALSE(controller->feedConfigured());
        const int windowsBefore = visibleWindows();
        // One turn of the event loop would put a started updater's first check in flight:
        // nothing is shown before the user asks.
        QCoreApplication::processEvents();
        EXPECT_EQ(visibleWindows(), windowsBefore);
        controller->checkForUpdates();
        controller->checkForUpdates();
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.updater->state(), FeedUpdater::CheckState::idle);
        EXPECT_EQ(rig.server.connections(), 0);
        EXPECT_EQ(rig.log.lines(), (std::vector<std::string>{kSkipLine, kSkipLine}));
        QMessageBox* box = rig.dialogs->messageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowTitle(), "Software Update");
        EXPECT_EQ(box->text(), c.text);
        EXPECT_EQ(box->informativeText(), c.detail);
        EXPECT_EQ(visibleWindows(), windowsBefore + 1); // one box, however often asked
        box->close();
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

// This build was made without a feed, so the app's own wrapper stays off and says so.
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
    EXPECT_EQ(visibleWindows(), windowsBefore + 1);
    EXPECT_EQ(builtInUpdateSource(), UpdateSource::sourceBuild); // the tests' build: not packaged
}

} // namespace
} // namespace kivo
