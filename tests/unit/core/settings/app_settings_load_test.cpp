// Guards the loading of persisted settings: registered defaults on a fresh install, the exact
// fallbacks for values that cannot be read or that the setting does not take (the window's and
// the bus's rules, except that a stored volume outside 0…1 loads as it is and is clamped where it
// is used), and that loading never rewrites what is stored.
#include "AppSettingsFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kivo::test {
namespace {

TEST_F(AppSettingsTest, FreshInstallLoadsDefaultsAndFillsTheSnapshotFirst) {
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

enum class Logged : std::uint8_t {
    nothing,    // the stored value was taken
    unreadable, // not a value of the setting's type at all
    refused,    // a value of its type the setting does not take
};

struct LoadCase {
    const char* key;
    StoredValue stored;
    const char* property;
    SettingValue loaded;
    Logged logged; // one log line naming the key, unless nothing
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.key << " stored as " << describe(c.stored) << " loads " << describe(c.loaded);
}

class AppSettingsLoadTest : public AppSettingsTest,
                            public ::testing::WithParamInterface<LoadCase> {};

TEST_P(AppSettingsLoadTest, LoadsOrFallsBack) {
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

    const std::string setting = "[Purlo] Setting \"" + std::string(c.key) + "\" holds ";
    const std::string fallback = " — using " + describe(c.loaded) +
                                 "; the stored value is kept until the setting is changed.";
    switch (c.logged) {
    case Logged::nothing:
        EXPECT_TRUE(log.lines().empty());
        break;
    case Logged::unreadable:
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{setting + "a value that cannot be read" + fallback});
        break;
    case Logged::refused:
        // The refusal is the one the bus gives (SettingRules.h), in parentheses.
        EXPECT_EQ(log.lines(), std::vector<std::string>{setting + "a value it does not take (" +
                                                        checkSettingValue(*id, c.stored).error() +
                                                        ")" + fallback});
        break;
    }
}

using S = std::string;
using I = std::int64_t;

INSTANTIATE_TEST_SUITE_P(
    Stored, AppSettingsLoadTest,
    ::testing::Values(
        LoadCase{"hapticTickSound", S("Soft Tick"), "hapticTickSound", S("Soft Tick"),
                 Logged::nothing},
        LoadCase{"hapticTickSound", S("soft tick"), "hapticTickSound", S("Metallic Tick"),
                 Logged::refused},
        LoadCase{"hapticTickSound", S("Soft tick"), "hapticTickSound", S("Metallic Tick"),
                 Logged::refused},
        LoadCase{"hapticTickSound", S("\x01z{garbage"), "hapticTickSound", S("Metallic Tick"),
                 Logged::refused},
        LoadCase{"hapticTickSound", I{1}, "hapticTickSound", S("Metallic Tick"),
                 Logged::unreadable},
        LoadCase{"hapticPattern", I{2}, "hapticPattern", I{2}, Logged::nothing},
        LoadCase{"hapticPattern", I{1}, "hapticPattern", I{1}, Logged::nothing},
        LoadCase{"hapticPattern", I{7}, "hapticPattern", I{0}, Logged::refused},
        LoadCase{"hapticPattern", I{-1}, "hapticPattern", I{0}, Logged::refused},
        LoadCase{"hapticPattern", S("2"), "hapticPattern", I{0}, Logged::unreadable},
        LoadCase{"typingProfile", S("Minimal Mechanical"), "typingProfile", S("Minimal Mechanical"),
                 Logged::nothing},
        LoadCase{"typingProfile", S("minimal mechanical"), "typingProfile", S("Modern Mechanical"),
                 Logged::refused},
        LoadCase{"typingProfile", S(""), "typingProfile", S("Modern Mechanical"), Logged::refused},
        LoadCase{"voice", S("Tok"), "voice", S("Tok"), Logged::nothing},
        LoadCase{"voice", S("tok"), "voice", S("Wub"), Logged::refused},
        LoadCase{"mouseTheme", S("Silent Click"), "mouseTheme", S("Silent Click"), Logged::nothing},
        LoadCase{"mouseTheme", S("Silent"), "mouseTheme", S("Standard Mouse Click"),
                 Logged::refused},
        LoadCase{"gestureTheme", S("macOS-inspired"), "gestureTheme", S("macOS-inspired"),
                 Logged::nothing},
        LoadCase{"gestureTheme", S("macos"), "gestureTheme", S("Soft Swipe"), Logged::refused},
        LoadCase{"volume", 1.7, "volume", 1.7, Logged::nothing},
        LoadCase{"gestureVolume", -0.25, "gestureVolume", -0.25, Logged::nothing},
        LoadCase{"mouseVolume", 1.0, "mouseVolume", 1.0, Logged::nothing},
        LoadCase{"volume", I{1}, "volume", 1.0, Logged::nothing},
        LoadCase{"volume", S("loud"), "volume", 0.8, Logged::unreadable},
        LoadCase{"masterEnabled", false, "masterEnabled", false, Logged::nothing},
        LoadCase{"masterEnabled", S("yes"), "masterEnabled", true, Logged::unreadable},
        LoadCase{"typingHaptics", 0.5, "typingHaptics", false, Logged::unreadable},
        // The key "hapticsEnabled" belongs to scroll haptics, not to the haptics master switch.
        LoadCase{"hapticsEnabled", false, "scrollHaptics", false, Logged::nothing},
        LoadCase{"hapticsMasterEnabled", false, "hapticsEnabled", false, Logged::nothing},
        // A pack id is taken as stored; whether the pack is still there is the loader's business.
        LoadCase{"typingPack", S("clicky"), "typingPack", S("clicky"), Logged::nothing},
        LoadCase{"typingPack", S("a\nb"), "typingPack", S(""), Logged::refused},
        LoadCase{"typingPack", S(300, 'x'), "typingPack", S(""), Logged::refused},
        LoadCase{"spatialSound", S("loud"), "spatialSound", false, Logged::unreadable}),
    [](const ::testing::TestParamInfo<LoadCase>& param) {
        const Logged logged = param.param.logged;
        return std::to_string(param.index) + "_" + param.param.key +
               (logged == Logged::nothing      ? "_kept"
                : logged == Logged::unreadable ? "_garbage"
                                               : "_refused");
    });

TEST_F(AppSettingsTest, ScrollHapticsKeyLeavesTheHapticsMasterSwitchAlone) {
    store.persist("hapticsEnabled", false);
    AppSettings& s = open();
    EXPECT_FALSE(s.scrollHaptics());
    EXPECT_TRUE(s.hapticsEnabled());
    EXPECT_FALSE(snapshot.read().scrollHaptics);
    EXPECT_TRUE(snapshot.read().hapticsEnabled);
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
