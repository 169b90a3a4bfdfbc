// Guards every assignment to the settings store: the key and encoding written, the write even
// of an unchanged value, the notification order, the snapshot refresh one main-queue turn
// later — exactly one per assignment, and none once the store is gone —, the checks a value
// from outside passes, and when the file is saved: before a discrete assignment returns, at most
// once per 300 ms while a slider is dragged and once when the drag ends.
#include "AppSettingsFixture.h"
#include "support/kivo_test/Results.h"

#include <gtest/gtest.h>

#include <cmath>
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

TEST_F(AppSettingsTest, ChangeStreamGivesTheValueThenEachAssignmentUntilCancelled) {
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

TEST_F(AppSettingsTest, RestoreDefaultsWritesEveryRestoredKeyOnceAndRefreshesForEach) {
    for (const auto& [key, value] : expectedDefaults()) {
        store.persist(key, S("stale"));
    }
    AppSettings& s = open();
    s.volume(0.05);
    s.voice(Voice::plo);
    s.typingPack("clicky");
    queue.drain();
    store.clearWrites();
    const int savesBefore = store.saves();

    s.restoreDefaults();
    std::vector<Write> expected;
    std::size_t inSnapshot = 0;
    for (const SettingInfo& info : settingInfos()) {
        if (info.restoredByDefaults) {
            expected.push_back({S(info.key), registeredDefault(info.id)});
            inSnapshot += info.inSnapshot ? 1 : 0;
        }
    }
    EXPECT_EQ(store.writes(), expected);
    EXPECT_EQ(store.saves(), savesBefore + 1) << "one save for the whole restore";
    for (const Write& write : expected) {
        EXPECT_EQ(store.persisted(write.key), write.value) << write.key;
    }
    // The Kept ones stay as chosen.
    EXPECT_EQ(s.typingPack(), "clicky");
    EXPECT_EQ(store.persisted("typingPack"), StoredValue(S("clicky")));
    EXPECT_EQ(static_cast<std::size_t>(queue.drain()), inSnapshot);
    EXPECT_EQ(snapshot.read(), expectedDefaultSnapshot());
}

TEST_F(AppSettingsTest, RefreshPostedBeforeTheStoreIsDestroyedDoesNothing) {
    open().masterEnabled(false);
    settings.reset();
    EXPECT_EQ(queue.drain(), 1);
    EXPECT_TRUE(snapshot.read().masterEnabled); // still the value from construction
}

TEST_F(AppSettingsTest, AFailedSaveIsLoggedOncePerRunAndReportedUntilASaveSucceeds) {
    AppSettings& s = open();
    std::vector<std::string> problems;
    auto watch = s.saveProblemChanges([&](const std::string& p) { problems.push_back(p); });
    const std::string line = "[Purlo] Settings could not be saved (test store refuses writes) "
                             "— changes hold until Kivo quits.";
    store.failWrites(true);
    s.volume(0.5);
    s.volume(0.55);
    EXPECT_EQ(log.lines(), std::vector<std::string>{line});
    EXPECT_EQ(s.saveProblem(), "test store refuses writes");
    EXPECT_EQ(s.volume(), 0.55);
    queue.drain();
    EXPECT_EQ(snapshot.read().scrollVolume, 0.55);

    store.failWrites(false);
    s.volume(0.6);
    EXPECT_EQ(s.saveProblem(), "");
    EXPECT_EQ(store.persisted("volume"), StoredValue(0.6));
    store.failWrites(true);
    s.volume(0.7);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{line, line}));
    EXPECT_EQ(problems, (std::vector<std::string>{"", "test store refuses writes", "",
                                                  "test store refuses writes"}));
}

TEST_F(AppSettingsTest, ASaveWritesTheWholeStateNotOnlyTheChangedKey) {
    store.persist("didSetupLoginItem", true); // a key the settings do not own
    AppSettings& s = open();
    s.voice(Voice::tok);
    store.loseStorage(); // the file deleted while Kivo runs
    s.volume(0.3);
    EXPECT_EQ(store.persisted("voice"), StoredValue(S("Tok")));
    EXPECT_EQ(store.persisted("volume"), StoredValue(0.3));
    EXPECT_EQ(store.persisted("didSetupLoginItem"), StoredValue(true));
}

TEST_F(AppSettingsTest, ADiscreteAssignmentIsSavedBeforeItReturns) {
    AppSettings& s = open();
    for (auto save : {AppSettings::Save::now, AppSettings::Save::now}) {
        const int before = store.saves();
        s.scrollEnabled(!s.scrollEnabled(), save);
        EXPECT_EQ(store.saves(), before + 1);
        EXPECT_EQ(store.persisted("scrollEnabled"), StoredValue(s.scrollEnabled()));
    }
    const int before = store.saves();
    ASSERT_TRUE(s.assign(SettingId::voice, S("Tok")));
    EXPECT_EQ(store.saves(), before + 1);
    EXPECT_EQ(store.persisted("voice"), StoredValue(S("Tok")));
}

TEST_F(AppSettingsTest, ADragSavesAtMostOncePer300MsAndOnceWhenItEnds) {
    AppSettings& s = open();
    std::vector<double> streamed;
    auto watch = s.volumeChanges([&](double v) { streamed.push_back(v); });
    // A second of dragging, one move per 16 ms frame.
    std::vector<double> saveTimes;
    int saves = store.saves();
    double value = 0.0;
    for (int frame = 0; frame < 63; ++frame) {
        value = frame / 100.0;
        ASSERT_TRUE(s.assign(SettingId::volume, value, AppSettings::Save::coalesced));
        queue.drain();
        if (store.saves() != saves) {
            saves = store.saves();
            saveTimes.push_back(clock.now());
        }
        clock.advance(0.016);
        queue.drain();
        if (store.saves() != saves) {
            saves = store.saves();
            saveTimes.push_back(clock.now());
        }
    }
    ASSERT_GE(saveTimes.size(), 3U);
    EXPECT_LE(saveTimes.size(), 5U);
    for (std::size_t i = 1; i < saveTimes.size(); ++i) {
        EXPECT_GE(saveTimes[i] - saveTimes[i - 1], AppSettings::kCoalescedSaveSeconds - 1e-9);
    }
    EXPECT_EQ(streamed.size(), 64U) << "every assignment is announced";
    // The end of the drag writes the last value at once.
    s.finishDrag();
    EXPECT_EQ(store.persisted("volume"), StoredValue(value));
    const int afterEnd = store.saves();
    clock.advance(1.0);
    queue.drain();
    EXPECT_EQ(store.saves(), afterEnd) << "nothing left to save";
    // A discrete change while a window is open is saved at once all the same.
    ASSERT_TRUE(s.assign(SettingId::volume, 0.9, AppSettings::Save::coalesced));
    ASSERT_TRUE(s.assign(SettingId::masterEnabled, false));
    EXPECT_EQ(store.persisted("volume"), StoredValue(0.9));
    EXPECT_EQ(store.persisted("masterEnabled"), StoredValue(false));
}

TEST_F(AppSettingsTest, AssignmentsFromOutsideAreCheckedAndTheCheckedValueIsTaken) {
    AppSettings& s = open();
    std::vector<SettingValue> seen;
    auto sub = s.subscribe(SettingId::voice, [&](const SettingValue& v) { seen.push_back(v); });
    EXPECT_TRUE(s.assign(SettingId::voice, S("Tok")));
    EXPECT_EQ(s.voice(), Voice::tok);
    EXPECT_EQ(seen, (std::vector<SettingValue>{S("Wub"), S("Tok")}));
    EXPECT_EQ(valueOf(s.assign(SettingId::volume, I{1})), SettingValue(1.0));
    EXPECT_EQ(valueOf(s.assign(SettingId::volume, -0.0)), SettingValue(0.0));
    EXPECT_FALSE(std::signbit(s.volume())) << "-0 is taken as 0";
    EXPECT_TRUE(s.assign(SettingId::hapticPattern, I{1}));
    EXPECT_EQ(s.hapticPattern(), HapticPattern::alignment);
    EXPECT_TRUE(s.assign(SettingId::typingPack, S("clicky")));
    store.clearWrites();
    const std::size_t pending = queue.pendingCount();

    for (const auto& [id, value] :
         std::vector<std::pair<SettingId, SettingValue>>{{SettingId::voice, S("tok")},
                                                         {SettingId::voice, true},
                                                         {SettingId::hapticPattern, I{3}},
                                                         {SettingId::masterEnabled, 1.0},
                                                         {SettingId::volume, S("0.5")},
                                                         {SettingId::volume, 1.7},
                                                         {SettingId::typingPack, S("a\nb")},
                                                         {SettingId::typingPack, S(10000, 'p')}}) {
        const auto refused = s.assign(id, value);
        EXPECT_FALSE(refused) << describe(value);
        EXPECT_NE(errorOf(refused), "") << describe(value);
    }
    EXPECT_TRUE(store.writes().empty());
    EXPECT_EQ(queue.pendingCount(), pending);
    EXPECT_EQ(seen.size(), 2U);
    // In process the typed path carries a volume as given: the player clamps it.
    s.volume(1.7);
    queue.drain();
    EXPECT_EQ(snapshot.read().scrollVolume, 1.7);
}

TEST_F(AppSettingsTest, AnAcceptanceCheckRefusesBeforeAnythingChanges) {
    AppSettings& s = open();
    s.setAcceptance(SettingId::typingPack, [](const SettingValue& v) {
        return std::get<S>(v) == "clicky" || std::get<S>(v).empty()
                   ? Result<void>()
                   : Result<void>(fail("no such pack"));
    });
    EXPECT_TRUE(s.assign(SettingId::typingPack, S("clicky")));
    store.clearWrites();
    EXPECT_EQ(errorOf(s.assign(SettingId::typingPack, S("other"))), "no such pack");
    EXPECT_EQ(s.typingPack(), "clicky");
    EXPECT_TRUE(store.writes().empty());
    s.setAcceptance(SettingId::typingPack, {});
    EXPECT_TRUE(s.assign(SettingId::typingPack, S("other")));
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
