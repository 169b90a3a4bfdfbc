// Guards a Store-scoped, Kept row of the table (spatialSound): off unless stored on, persisted
// under its own key, streamed to its observers, an unreadable value logged and taken as off, and
// none of it touching the snapshot — no refresh — while restoring the defaults leaves it alone.
#include "AppSettingsFixture.h"

namespace kivo::test {
namespace {

using SpatialSoundSetting = AppSettingsTest;

TEST_F(SpatialSoundSetting, LoadsAsStoredAndIsOffWhenAbsentOrUnreadable) {
    struct Case {
        std::optional<StoredValue> stored;
        bool expected;
        bool logged;
    };
    const Case cases[] = {
        {std::nullopt, false, false},
        {StoredValue(true), true, false},
        {StoredValue(false), false, false},
        {StoredValue(std::string("loud")), false, true},
    };
    for (const Case& c : cases) {
        InMemoryKeyValueStore caseStore;
        CapturingLog caseLog;
        if (c.stored) {
            caseStore.persist("spatialSound", *c.stored);
        }
        AppSettings loaded(caseStore, queue, snapshot, caseLog);
        EXPECT_EQ(loaded.spatialSound(), c.expected);
        EXPECT_EQ(caseLog.contains("[Purlo] Setting \"spatialSound\" holds a value that cannot be "
                                   "read — using false; the stored value is kept until the setting "
                                   "is changed."),
                  c.logged);
        EXPECT_TRUE(caseStore.writes().empty()); // loading never writes
    }
}

TEST_F(SpatialSoundSetting, AnAssignmentPersistsAndStreamsButLeavesTheSnapshotAlone) {
    AppSettings& s = open();
    queue.drain();
    std::vector<bool> seen;
    Subscription sub = s.spatialSoundChanges([&](bool on) { seen.push_back(on); });
    const SoundSettings before = snapshot.read();
    s.spatialSound(true);
    EXPECT_EQ(store.persisted("spatialSound"), StoredValue(true));
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(queue.drain(), 0); // no refresh of the 25
    EXPECT_EQ(snapshot.read(), before);
    s.restoreDefaults();
    queue.drain();
    EXPECT_TRUE(s.spatialSound());
    EXPECT_EQ(store.persisted("spatialSound"), StoredValue(true));
}

} // namespace
} // namespace kivo::test
