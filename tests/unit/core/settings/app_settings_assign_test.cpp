// Guards every assignment to the settings store: the key and encoding written, the write even
// of an unchanged value, the notification order, and the snapshot refresh one main-queue turn
// later — exactly one per assignment, and none once the store is gone.
#include "AppSettingsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo::test {
namespace {

using Write = InMemoryKeyValueStore::Write;
using S = std::string;
using I = std::int64_t;

TEST_F(AppSettingsTest, EachStorageKindIsWrittenUnderItsKeyWithItsEncoding) {
    AppSettings& s = open();
    s.hapticsEnabled(false);
    s.scrollHaptics(false);
    s.hapticPattern(HapticPattern::levelChange);
    s.volume(0.25);
    s.voice(Voice::tok);
    s.gestureTheme(GestureTheme::macos);
    EXPECT_EQ(store.writes(), (std::vector<Write>{
                                  {"hapticsMasterEnabled", false},
                                  {"hapticsEnabled", false},
                                  {"hapticPattern", I{2}},
                                  {"volume", 0.25},
                                  {"voice", S("Tok")},
                                  {"gestureTheme", S("macOS-inspired")},
                              }));
}

TEST_F(AppSettingsTest, ScrollHapticsWritesOnlyItsOwnKey) {
    AppSettings& s = open();
    s.scrollHaptics(false);
    EXPECT_EQ(store.persisted("hapticsEnabled"), StoredValue(false));
    EXPECT_EQ(store.persisted("hapticsMasterEnabled"), std::nullopt);
    EXPECT_TRUE(s.hapticsEnabled());
    queue.drain();
    EXPECT_FALSE(snapshot.read().scrollHaptics);
    EXPECT_TRUE(snapshot.read().hapticsEnabled);
}

TEST_F(AppSettingsTest, AssigningTheCurrentValueStillWritesAndRefreshesOnce) {
    AppSettings& s = open();
    int notifications = 0;
    auto watch = s.onWillChange([&] { ++notifications; });
    snapshot.replace(unlikeDefaults()); // so that the refresh is visible

    s.masterEnabled(true); // already true
    EXPECT_EQ(store.writes(), (std::vector<Write>{{"masterEnabled", true}}));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(queue.pendingCount(), 1U);
    EXPECT_EQ(queue.drain(), 1);
    EXPECT_EQ(snapshot.read(), expectedDefaultSnapshot());
}

TEST_F(AppSettingsTest, SnapshotKeepsTheOldValueUntilTheMainQueueTurns) {
    AppSettings& s = open();
    s.masterEnabled(false);
    s.volume(0.1);
    EXPECT_FALSE(s.masterEnabled());
    EXPECT_TRUE(snapshot.read().masterEnabled);
    EXPECT_EQ(snapshot.read().scrollVolume, 0.8);

    // No coalescing: two assignments, two whole-snapshot refreshes, each after both changes.
    EXPECT_EQ(queue.pendingCount(), 2U);
    EXPECT_EQ(queue.drain(), 2);
    EXPECT_FALSE(snapshot.read().masterEnabled);
    EXPECT_EQ(snapshot.read().scrollVolume, 0.1);
}

TEST_F(AppSettingsTest, WillChangeComesBeforeTheValueAndTheStreamAfterTheWrite) {
    AppSettings& s = open();
    std::vector<std::string> events;
    auto will = s.onWillChange([&] {
        events.push_back("will:" + std::to_string(s.dragEnabled()) +
                         ":writes=" + std::to_string(store.writes().size()));
    });
    auto stream = s.dragEnabledChanges([&](bool v) {
        events.push_back("stream:" + std::to_string(v) + ":now=" + std::to_string(s.dragEnabled()) +
                         ":writes=" + std::to_string(store.writes().size()));
    });
    s.dragEnabled(false);
    EXPECT_EQ(events, (std::vector<std::string>{"stream:1:now=1:writes=0", "will:1:writes=0",
                                                "stream:0:now=0:writes=1"}));
}

TEST_F(AppSettingsTest, ChangeStreamDeliversCurrentValueThenEachAssignmentUntilCancelled) {
    store.persist("masterEnabled", false);
    AppSettings& s = open();
    std::vector<bool> seen;
    Subscription sub = s.masterEnabledChanges([&](bool v) { seen.push_back(v); });
    EXPECT_EQ(seen, std::vector<bool>{false});
    s.masterEnabled(true);
    s.masterEnabled(true);
    s.dragEnabled(false); // another property's stream
    EXPECT_EQ(seen, (std::vector<bool>{false, true, true}));
    sub.cancel();
    s.masterEnabled(false);
    EXPECT_EQ(seen.size(), 3U);
}

TEST_F(AppSettingsTest, RestoreDefaultsWritesAll25KeysAndRefreshesForEach) {
    for (const auto& [key, value] : expectedDefaults()) {
        store.persist(key, S("stale"));
    }
    AppSettings& s = open();
    s.volume(0.05);
    s.voice(Voice::plo);
    queue.drain();
    store.clearWrites();

    s.restoreDefaults();
    std::vector<Write> expected;
    for (const auto& [key, value] : expectedDefaults()) {
        expected.push_back({S(key), value});
    }
    EXPECT_EQ(store.writes(), expected);
    for (const auto& [key, value] : expectedDefaults()) {
        EXPECT_EQ(store.persisted(key), value) << key;
    }
    EXPECT_EQ(queue.drain(), 25);
    EXPECT_EQ(snapshot.read(), expectedDefaultSnapshot());
}

TEST_F(AppSettingsTest, RefreshPostedBeforeTheStoreIsDestroyedDoesNothing) {
    open().masterEnabled(false);
    settings.reset();
    EXPECT_EQ(queue.drain(), 1);
    EXPECT_TRUE(snapshot.read().masterEnabled); // still the value from construction
}

TEST_F(AppSettingsTest, UnsavedWriteIsLoggedOncePerRunOfFailuresAndTheValueHolds) {
    AppSettings& s = open();
    const std::string line = "[Purlo] Settings could not be saved (test store refuses writes) "
                             "— changes hold until Kivo quits.";
    store.failWrites(true);
    s.volume(0.5);
    s.volume(0.55);
    EXPECT_EQ(log.lines(), std::vector<std::string>{line});
    EXPECT_EQ(s.volume(), 0.55);
    queue.drain();
    EXPECT_EQ(snapshot.read().scrollVolume, 0.55);

    store.failWrites(false);
    s.volume(0.6);
    store.failWrites(true);
    s.volume(0.7);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{line, line}));
}

TEST_F(AppSettingsTest, GenericAccessFollowsTheTypedPathAndRejectsWrongValues) {
    AppSettings& s = open();
    const SettingId voice = *settingNamed("voice");
    const SettingId volume = *settingNamed("volume");
    const SettingId pattern = *settingNamed("hapticPattern");
    const SettingId master = *settingNamed("masterEnabled");

    std::vector<SettingValue> seen;
    auto sub = s.subscribe(voice, [&](const SettingValue& v) { seen.push_back(v); });
    EXPECT_TRUE(s.setValue(voice, S("Tok")));
    EXPECT_EQ(s.voice(), Voice::tok);
    EXPECT_EQ(seen, (std::vector<SettingValue>{S("Wub"), S("Tok")}));
    EXPECT_TRUE(s.setValue(volume, I{1}));
    EXPECT_EQ(s.value(volume), SettingValue(1.0));
    EXPECT_TRUE(s.setValue(pattern, I{1}));
    EXPECT_EQ(s.hapticPattern(), HapticPattern::alignment);
    store.clearWrites();
    const std::size_t pending = queue.pendingCount();

    EXPECT_FALSE(s.setValue(voice, S("tok")));
    EXPECT_FALSE(s.setValue(voice, true));
    EXPECT_FALSE(s.setValue(pattern, I{3}));
    EXPECT_FALSE(s.setValue(master, 1.0));
    EXPECT_FALSE(s.setValue(volume, S("0.5")));
    EXPECT_TRUE(store.writes().empty());
    EXPECT_EQ(queue.pendingCount(), pending);
    EXPECT_EQ(seen.size(), 2U);
}

TEST(SettingInfo, NamesAreTheTablesPropertiesAndKeysInOrder) {
    const auto infos = settingInfos();
    ASSERT_EQ(infos.size(), expectedDefaults().size());
    for (std::size_t i = 0; i < infos.size(); ++i) {
        EXPECT_EQ(infos[i].key, expectedDefaults()[i].first);
        EXPECT_EQ(registeredDefault(infos[i].id), expectedDefaults()[i].second);
        EXPECT_EQ(settingNamed(infos[i].property), infos[i].id);
        EXPECT_EQ(&settingInfo(infos[i].id), &infos[i]);
    }
    EXPECT_EQ(settingInfo(*settingNamed("volume")).key, "volume");
    EXPECT_EQ(settingInfo(*settingNamed("scrollHaptics")).key, "hapticsEnabled");
    EXPECT_EQ(settingInfo(*settingNamed("hapticsEnabled")).key, "hapticsMasterEnabled");
    EXPECT_EQ(settingNamed("Volume"), std::nullopt);
    EXPECT_EQ(settingNamed("scrollVolume"), std::nullopt);
}

} // namespace
} // namespace kivo::test
