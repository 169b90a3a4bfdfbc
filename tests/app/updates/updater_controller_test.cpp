// Guards the start-only-when-configured rule, and that an unconfigured check logs one line and
// tells the user where updates come from.
#include "app/updates/UpdaterController.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kivo {
namespace {

class RecordingUpdater final : public Updater {
public:
    struct Calls {
        int starts = 0;
        int userChecks = 0;
        int wakes = 0;
    };
    explicit RecordingUpdater(Calls& calls) : calls_(calls) {}
    void start() override { ++calls_.starts; }
    void checkForUpdatesByUser() override { ++calls_.userChecks; }
    void systemDidWake() override { ++calls_.wakes; }

private:
    Calls& calls_;
};

const FeedEntries kConfigured{"https://updates.kivo.example/feed.json",
                              "3q2+7wAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="};
const FeedEntries kPlaceholders{"https://EXAMPLE-REPLACE-ME/kivo/update-feed.json",
                                "REPLACE_WITH_ED25519_PUBLIC_KEY"};

TEST(UpdaterController, ConfiguredStartsTheUpdaterOnceAndHandsItUserChecks) {
    RecordingUpdater::Calls calls;
    test::CapturingLog log;
    UpdaterController controller(kConfigured, std::make_unique<RecordingUpdater>(calls), log);
    EXPECT_TRUE(controller.feedConfigured());
    EXPECT_EQ(calls.starts, 1);

    controller.checkForUpdates();
    controller.checkForUpdates();
    EXPECT_EQ(calls.userChecks, 2);
    EXPECT_EQ(calls.starts, 1);
    controller.systemDidWake();
    EXPECT_EQ(calls.wakes, 1);
    EXPECT_TRUE(log.lines().empty());
}

class SourceNotifier final : public UpdateNotifier {
public:
    void showUpdateAvailable(const FeedRelease&, const ReleaseVersion&) override {}
    void showUpToDate(const ReleaseVersion&) override {}
    void showCheckFailed(const std::string&) override {}
    void showUpdatesComeFrom(UpdateSource source) override { told.push_back(source); }
    std::vector<UpdateSource> told;
};

TEST(UpdaterController, UnconfiguredNeverStartsAndTellsTheUserWhereUpdatesComeFrom) {
    RecordingUpdater::Calls calls;
    test::CapturingLog log;
    SourceNotifier notifier;
    UpdaterController controller(kPlaceholders, std::make_unique<RecordingUpdater>(calls), log,
                                 &notifier, UpdateSource::packageManager);
    EXPECT_FALSE(controller.feedConfigured());
    controller.systemDidWake(); // nothing automatic is shown
    EXPECT_TRUE(notifier.told.empty());

    controller.checkForUpdates();
    EXPECT_EQ(calls.starts, 0);
    EXPECT_EQ(calls.userChecks, 0);
    EXPECT_EQ(calls.wakes, 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "[Purlo] Update feed not configured yet — skipping check.");
    EXPECT_EQ(notifier.told, std::vector<UpdateSource>{UpdateSource::packageManager});
}

} // namespace
} // namespace kivo
