// Guards the one-time Bluetooth notice: shown through the status item the first time, recorded
// in the settings file so that no later run shows it again, not recorded (and so tried again)
// while no tray shows the item, a save that fails said in the log, and the text in German.
#include "app/quiet/OutputNotice.h"
#include "settings_ui/Translation.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <string>
#include <utility>
#include <vector>

namespace kivo {
namespace {

class NoticeItem final : public StatusItem {
public:
    void setAccessibilityGranted(bool) override {}
    bool accessibilityGranted() const override { return true; }
    bool isHosted() const override { return hosted; }
    void showNotice(const std::string& title, const std::string& body) override {
        notices.emplace_back(title, body);
    }
    bool hosted = true;
    std::vector<std::pair<std::string, std::string>> notices;
};

struct OutputNoticeTest : ::testing::Test {
    void TearDown() override { installKivoTranslation(QLocale::c()); }
    NoticeItem item;
    test::InMemoryKeyValueStore file;
    test::CapturingLog log;
    const OutputDevice headset{"bluez_output.00_1B_66", "WH-Headset", OutputForm::headphones, true};
};

TEST_F(OutputNoticeTest, ShownOnceAndNeverAgainOnceRecorded) {
    showBluetoothNoticeOnce(&item, file, log, headset);
    ASSERT_EQ(item.notices.size(), 1u);
    EXPECT_EQ(item.notices[0].first, "Kivo plays on a Bluetooth device");
    EXPECT_EQ(item.notices[0].second,
              "“WH-Headset” adds a delay of its own to every sound, often 100 to 200 ms, and no "
              "setting can remove it. Wired headphones or speakers sound at once.");
    EXPECT_EQ(file.persisted(kDidShowBluetoothNoticeKey), std::optional<StoredValue>(true));
    EXPECT_EQ(log.lines().size(), 1u);

    showBluetoothNoticeOnce(&item, file, log, headset);
    EXPECT_EQ(item.notices.size(), 1u) << "the same run";

    // A later run reads the file: nothing again, for any Bluetooth device.
    NoticeItem later;
    test::InMemoryKeyValueStore stored;
    stored.persist(kDidShowBluetoothNoticeKey, true);
    showBluetoothNoticeOnce(&later, stored, log,
                            {"bluez_output.other", "Speaker", OutputForm::speakers, true});
    EXPECT_TRUE(later.notices.empty());
}

TEST_F(OutputNoticeTest, WithoutATrayNothingIsShownOrRecordedAndALaterTryShowsIt) {
    showBluetoothNoticeOnce(nullptr, file, log, headset);
    item.hosted = false;
    showBluetoothNoticeOnce(&item, file, log, headset);
    EXPECT_TRUE(item.notices.empty());
    EXPECT_FALSE(file.persisted(kDidShowBluetoothNoticeKey).has_value());
    item.hosted = true;
    showBluetoothNoticeOnce(&item, file, log, headset);
    EXPECT_EQ(item.notices.size(), 1u);
}

TEST_F(OutputNoticeTest, AFailedSaveIsLoggedAndTheNoticeStillShownOnlyOnceThisRun) {
    file.failWrites(true);
    showBluetoothNoticeOnce(&item, file, log, headset);
    showBluetoothNoticeOnce(&item, file, log, headset);
    EXPECT_EQ(item.notices.size(), 1u);
    EXPECT_EQ(log.lines().back(), "[Purlo] Could not record that the Bluetooth notice was shown: "
                                  "test store refuses writes");
}

TEST_F(OutputNoticeTest, GermanSpeaksToTheUser) {
    ASSERT_TRUE(installKivoTranslation(QLocale(QStringLiteral("de_DE"))));
    EXPECT_EQ(bluetoothNoticeTitle(), QStringLiteral("Kivo spielt auf einem Bluetooth-Gerät"));
    EXPECT_TRUE(bluetoothNoticeText(headset).startsWith(QStringLiteral("„WH-Headset“")));
}

} // namespace
} // namespace kivo
