// Guards the loading of persisted settings: registered defaults on a fresh install, the exact
// fallbacks for values that cannot be read, and that loading never rewrites what is stored.
#include "AppSettingsFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kivo::test {
namespace {

TEST_F(AppSettingsTest, FreshInstallLoadsRegisteredDefaultsAndFillsSnapshotBeforeReturning) {
    AppSettings& s = open();

    // The snapshot started unlike the defaults; construction alone must have replaced it.
    EXPECT_EQ(snapshot.read(), expectedDefaultSnapshot());
    EXPECT_EQ(s.makeSoundSettings(), expectedDefaultSnapshot());
    EXPECT_EQ(queue.pendingCount(), 0U);

    // Registration happened once, with exactly these keys and values, and nothing was written.
    EXPECT_EQ(store.registrations(), 1);
    for (const auto& [key, value] : expectedDefaults()) {
        EXPECT_EQ(store.registered(key), value) << key;
    }
    EXPECT_TRUE(store.writes().empty());
    EXPECT_EQ(store.persistedCount(), 0U);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AppSettingsTest, RegistrationAnswersForAbsentKeysWhenTheStoreIsOpenedAgain) {
    open().volume(0.25);
    settings.reset();
    AppSettings& again = open();
    EXPECT_EQ(again.volume(), 0.25);
    EXPECT_EQ(again.mouseVolume(), 0.4);
    EXPECT_EQ(store.registrations(), 2);
    EXPECT_EQ(store.persistedCount(), 1U);
}

struct LoadCase {
    const char* key;
    StoredValue stored;
    const char* property;
    SettingValue loaded;
    bool unreadable; // expects one log line naming the key
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.key << " stored as " << describe(c.stored) << " loads " << describe(c.loaded);
}

class AppSettingsLoadTest : public AppSettingsTest,
                            public ::testing::WithParamInterface<LoadCase> {};

TEST_P(AppSettingsLoadTest, LoadsValueOrFallbackAndKeepsStoredValue) {
    const LoadCase& c = GetParam();
    store.persist(c.key, c.stored);
    AppSettings& s = open();

    const auto id = settingNamed(c.property);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(s.value(*id), c.loaded);
    EXPECT_EQ(snapshot.read(), s.makeSoundSettings());
    // Nothing written back: the stored value stays until the property is assigned.
    EXPECT_TRUE(store.writes().empty());
    EXPECT_EQ(store.persisted(c.key), c.stored);

    const std::string line = "[Purlo] Setting \"" + std::string(c.key) +
                             "\" holds a value that cannot be read — using " + describe(c.loaded) +
                             "; the stored value is kept until the setting is changed.";
    if (c.unreadable) {
        EXPECT_EQ(log.lines(), std::vector<std::string>{line});
    } else {
        EXPECT_TRUE(log.lines().empty());
    }
}

using S = std::string;
using I = std::int64_t;

INSTANTIATE_TEST_SUITE_P(
    Fallbacks, AppSettingsLoadTest,
    ::testing::Values(
        LoadCase{"hapticTickSound", S("Soft Tick"), "hapticTickSound", S("Soft Tick"), false},
        LoadCase{"hapticTickSound", S("soft tick"), "hapticTickSound", S("Metallic Tick"), true},
        LoadCase{"hapticTickSound", S("Soft tick"), "hapticTickSound", S("Metallic Tick"), true},
        LoadCase{"hapticTickSound", S("\x01z{garbage"), "hapticTickSound", S("Metallic Tick"),
                 true},
        LoadCase{"hapticTickSound", I{1}, "hapticTickSound", S("Metallic Tick"), true},
        LoadCase{"hapticPattern", I{2}, "hapticPattern", I{2}, false},
        LoadCase{"hapticPattern", I{1}, "hapticPattern", I{1}, false},
        LoadCase{"hapticPattern", I{7}, "hapticPattern", I{0}, true},
        LoadCase{"hapticPattern", I{-1}, "hapticPattern", I{0}, true},
        LoadCase{"hapticPattern", S("2"), "hapticPattern", I{0}, true},
        LoadCase{"typingProfile", S("Minimal Mechanical"), "typingProfile", S("Minimal Mechanical"),
                 false},
        LoadCase{"typingProfile", S("minimal mechanical"), "typingProfile", S("Modern Mechanical"),
                 true},
        LoadCase{"typingProfile", S(""), "typingProfile", S("Modern Mechanical"), true},
        LoadCase{"voice", S("Tok"), "voice", S("Tok"), false},
        LoadCase{"voice", S("tok"), "voice", S("Wub"), true},
        LoadCase{"mouseTheme", S("Silent Click"), "mouseTheme", S("Silent Click"), false},
        LoadCase{"mouseTheme", S("Silent"), "mouseTheme", S("Standard Mouse Click"), true},
        LoadCase{"gestureTheme", S("macOS-inspired"), "gestureTheme", S("macOS-inspired"), false},
        LoadCase{"gestureTheme", S("macos"), "gestureTheme", S("Soft Swipe"), true},
        LoadCase{"volume", 1.7, "volume", 1.7, false},
        LoadCase{"volume", I{1}, "volume", 1.0, false},
        LoadCase{"volume", S("loud"), "volume", 0.8, true},
        LoadCase{"masterEnabled", false, "masterEnabled", false, false},
        LoadCase{"masterEnabled", S("yes"), "masterEnabled", true, true},
        LoadCase{"typingHaptics", 0.5, "typingHaptics", false, true},
        // The key "hapticsEnabled" belongs to scroll haptics, not to the haptics master switch.
        LoadCase{"hapticsEnabled", false, "scrollHaptics", false, false},
        LoadCase{"hapticsMasterEnabled", false, "hapticsEnabled", false, false}),
    [](const ::testing::TestParamInfo<LoadCase>& param) {
        return std::to_string(param.index) + "_" + param.param.key;
    });

TEST_F(AppSettingsTest, ScrollHapticsKeyLeavesTheHapticsMasterSwitchAlone) {
    store.persist("hapticsEnabled", false);
    AppSettings& s = open();
    EXPECT_FALSE(s.scrollHaptics());
    EXPECT_TRUE(s.hapticsEnabled());
    EXPECT_FALSE(snapshot.read().scrollHaptics);
    EXPECT_TRUE(snapshot.read().hapticsEnabled);
}

TEST_F(AppSettingsTest, VolumeAboveOneReachesTheSnapshotUnclamped) {
    store.persist("volume", 1.7);
    store.persist("gestureVolume", -0.25);
    open();
    EXPECT_EQ(snapshot.read().scrollVolume, 1.7);
    EXPECT_EQ(snapshot.read().gestureVolume, -0.25);
}

TEST_F(AppSettingsTest, AssigningAnUnreadableSettingReplacesTheStoredValue) {
    store.persist("hapticPattern", S("banana"));
    AppSettings& s = open();
    EXPECT_EQ(s.hapticPattern(), HapticPattern::generic);
    EXPECT_EQ(store.persisted("hapticPattern"), StoredValue(S("banana")));

    s.volume(0.5); // another setting: the unreadable one stays as stored
    EXPECT_EQ(store.persisted("hapticPattern"), StoredValue(S("banana")));

    s.hapticPattern(HapticPattern::alignment);
    EXPECT_EQ(store.persisted("hapticPattern"), StoredValue(I{1}));
}

} // namespace
} // namespace kivo::test
