// Guards what the session bus may do to the settings: values by stored key with the store's
// checks (a refusal changes and writes nothing), a change that could not be saved told apart
// from one that was, keys and values from outside quoted short and escaped, muting that
// restores exactly what it replaced, and one change announcement per assignment from any
// source.
#include "app/instance/SettingsControl.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/InMemoryKeyValueStore.h"
#include "support/kivo_test/Results.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace kivo::test {
namespace {

struct Rig {
    Rig() : queue(clock), settings(store, queue, snapshot, log), control(settings) {
        // As the application installs it: an imported pack, or the built-in sounds.
        settings.setAcceptance(SettingId::typingPack, [this](const SettingValue& v) {
            const auto& id = std::get<std::string>(v);
            return id.empty() || imported.count(id) > 0
                       ? Result<void>()
                       : Result<void>(fail("no imported pack " + describe(v)));
        });
        control.setChangeListener([this](std::string_view key, const SettingValue& value) {
            changes.emplace_back(std::string(key), value);
        });
    }
    FakeClock clock;
    ManualMainQueue queue;
    InMemoryKeyValueStore store;
    SettingsSnapshot snapshot;
    CapturingLog log;
    AppSettings settings;
    std::set<std::string> imported{"clicky"};
    SettingsControl control;
    std::vector<std::pair<std::string, SettingValue>> changes;
};

TEST(SettingsControl, ReadsAndAssignsBySettingsStoredKeys) {
    Rig rig;
    // Every stored key, in table order.
    const auto keys = rig.control.keys();
    ASSERT_EQ(keys.size(), settingInfos().size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i], settingInfos()[i].key);
        EXPECT_TRUE(rig.control.get(keys[i])) << keys[i];
    }
    EXPECT_EQ(valueOf(rig.control.get("volume")), SettingValue(0.8));
    EXPECT_TRUE(rig.control.set("hapticsEnabled", false)); // scrollHaptics
    EXPECT_FALSE(rig.settings.scrollHaptics());
    EXPECT_TRUE(rig.settings.hapticsEnabled());
    EXPECT_TRUE(rig.control.set("volume", std::int64_t{1}));
    EXPECT_EQ(rig.settings.volume(), 1.0);
    EXPECT_TRUE(rig.control.set("gestureTheme", std::string("Glass Swipe")));
    EXPECT_EQ(valueOf(rig.control.get("gestureTheme")), SettingValue(std::string("Glass Swipe")));
    // On disk before the call returns.
    EXPECT_EQ(rig.store.persisted("gestureTheme"), StoredValue(std::string("Glass Swipe")));
}

TEST(SettingsControl, RefusesWhatTheSettingDoesNotTakeAndChangesNothing) {
    struct Case {
        std::string key;
        SettingValue value;
        std::string error;
    };
    const std::string huge(10 << 20, 'k');
    const std::vector<Case> cases = {
        {"volume", 7.0, "'volume' takes a number from 0 to 1; 7 is outside it."},
        {"typingVolume", -0.01, "'typingVolume' takes a number from 0 to 1; -0.01 is outside it."},
        {"volume", std::numeric_limits<double>::quiet_NaN(),
         "'volume' takes a number from 0 to 1, not a non-finite value."},
        {"volume", std::string("loud"), "'volume' takes a number from 0 to 1, not a string."},
        {"masterEnabled", std::int64_t{1},
         "'masterEnabled' takes a boolean (true or false), not an integer."},
        {"hapticPattern", std::int64_t{3},
         "'hapticPattern' takes one of 0, 1, 2; 3 is none of them."},
        {"hapticPattern", std::string("levelChange"),
         "'hapticPattern' takes one of 0, 1, 2; \"levelChange\" is none of them."},
        {"typingProfile", std::string("modern"),
         "'typingProfile' takes one of \"Modern Mechanical\", \"Minimal Mechanical\"; \"modern\" "
         "is none of them."},
        // A refused value is quoted escaped, on one line.
        {"voice", std::string("Wub\nvolume 1"),
         "'voice' takes one of \"Wub\", \"Vyl\", \"Glu\", \"Dib\", \"Plo\", \"Tok\", \"Rub\", "
         "\"Fel\", \"Pil\", \"Mut\"; \"Wub\\nvolume 1\" is none of them."},
        {"scrollHaptics", true, "No setting has the key 'scrollHaptics'."},
        {"spatialSound", std::string("on"),
         "'spatialSound' takes a boolean (true or false), not a string."},
        {"typingPack", true, "'typingPack' takes a string, not a boolean."},
        {"typingPack", std::string("nosuchpack"), "no imported pack \"nosuchpack\""},
        // Keys and texts from outside are quoted short: a megabyte sent comes back as 40 bytes.
        {huge, true,
         "No setting has the key 'kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk'… (10485760 bytes)."},
        {"typingPack", huge,
         "'typingPack' takes a string of at most 256 bytes; "
         "\"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\"… (10485760 bytes) is longer."},
    };
    for (const auto& [key, value, error] : cases) {
        Rig rig;
        const auto writesBefore = rig.store.writes().size();
        EXPECT_EQ(errorOf(rig.control.set(key, value)), error) << key.substr(0, 40);
        EXPECT_EQ(rig.store.writes().size(), writesBefore) << key.substr(0, 40);
        EXPECT_TRUE(rig.changes.empty()) << key.substr(0, 40);
        EXPECT_EQ(rig.settings.makeSoundSettings(), Rig().settings.makeSoundSettings());
        EXPECT_EQ(rig.settings.typingPack(), "");
        EXPECT_FALSE(rig.settings.spatialSound());
    }
    Rig rig;
    EXPECT_EQ(errorOf(rig.control.get("Volume")), "No setting has the key 'Volume'.");
    EXPECT_EQ(errorOf(rig.control.get("vol'ume\n")), "No setting has the key 'vol\\'ume\\n'.");
}

TEST(SettingsControl, AChangeThatCouldNotBeSavedIsToldApartAndHolds) {
    Rig rig;
    rig.store.failWrites(true);
    const auto held = rig.control.set("volume", 0.5);
    EXPECT_EQ(valueOf(held), SettingValue(0.5)) << "taken, though not saved";
    EXPECT_EQ(rig.control.saveProblem(), "test store refuses writes");
    EXPECT_EQ(rig.control.unsavedMessage("volume", *held),
              "'volume' is set to 0.5 but could not be saved (test store refuses writes); it holds "
              "until Kivo quits.");
    EXPECT_EQ(rig.settings.volume(), 0.5);
    rig.control.setMuted(true);
    EXPECT_EQ(rig.control.saveProblem(), "test store refuses writes");
    rig.store.failWrites(false);
    EXPECT_TRUE(rig.control.set("volume", -0.0));
    EXPECT_EQ(rig.control.saveProblem(), "");
    EXPECT_EQ(valueOf(rig.control.get("volume")), SettingValue(0.0));
}

TEST(SettingsControl, TheSoundPackIsAssignedLikeAnyOtherKeyAndCheckedAtEachSet) {
    Rig rig;
    EXPECT_EQ(valueOf(rig.control.get("typingPack")), SettingValue(std::string()));
    EXPECT_TRUE(rig.control.set("typingPack", std::string("clicky")));
    EXPECT_EQ(rig.settings.typingPack(), "clicky");
    // A pack removed since: asked again at the next Set, so it is refused now.
    rig.imported.clear();
    EXPECT_FALSE(rig.control.set("typingPack", std::string("clicky")));
    EXPECT_TRUE(rig.control.set("typingPack", std::string())); // built-in
    EXPECT_EQ(rig.settings.typingPack(), "");
}

TEST(SettingsControl, UnmuteRestoresWhatMuteReplaced) {
    Rig rig;
    rig.settings.hapticsEnabled(false);
    rig.control.setMuted(true);
    EXPECT_TRUE(rig.control.muted());
    EXPECT_FALSE(rig.settings.masterEnabled());
    rig.control.setMuted(true); // muting twice keeps the values of the first
    rig.control.setMuted(false);
    EXPECT_TRUE(rig.settings.masterEnabled());
    EXPECT_FALSE(rig.settings.hapticsEnabled());
    EXPECT_FALSE(rig.control.muted());
    EXPECT_TRUE(rig.control.toggleMuted());
    EXPECT_FALSE(rig.control.toggleMuted());
    EXPECT_TRUE(rig.settings.masterEnabled());
    EXPECT_FALSE(rig.settings.hapticsEnabled());
}

TEST(SettingsControl, UnmuteWithNothingToRestoreTurnsBothOn) {
    Rig rig;
    // Switched off by hand (or muted before a restart): nothing remembered.
    rig.settings.masterEnabled(false);
    rig.settings.hapticsEnabled(false);
    EXPECT_TRUE(rig.control.muted());
    rig.control.setMuted(false);
    EXPECT_TRUE(rig.settings.masterEnabled());
    EXPECT_TRUE(rig.settings.hapticsEnabled());
}

TEST(SettingsControl, ASwitchTurnedOnElsewhereForgetsWhatMuteRemembered) {
    Rig rig;
    rig.settings.hapticsEnabled(false);
    rig.control.setMuted(true);        // remembers master on, haptics off
    rig.settings.hapticsEnabled(true); // unmuted from the menu
    rig.settings.hapticsEnabled(false);
    rig.settings.masterEnabled(false); // muted again by hand
    rig.control.setMuted(false);
    EXPECT_TRUE(rig.settings.masterEnabled());
    EXPECT_TRUE(rig.settings.hapticsEnabled()); // not the stale "haptics off"
}

TEST(SettingsControl, AnnouncesEveryAssignmentFromAnySourceByStoredKey) {
    Rig rig;
    rig.settings.volume(0.8); // the same value is still an assignment
    rig.settings.scrollHaptics(false);
    ASSERT_TRUE(rig.control.set("voice", std::string("Tok")));
    rig.control.setMuted(true);
    const std::vector<std::pair<std::string, SettingValue>> expected = {
        {"volume", 0.8},          {"hapticsEnabled", false},       {"voice", std::string("Tok")},
        {"masterEnabled", false}, {"hapticsMasterEnabled", false},
    };
    EXPECT_EQ(rig.changes, expected);
    rig.changes.clear();
    rig.settings.typingPack("clicky"); // from the settings window
    rig.settings.spatialSound(true);
    const std::vector<std::pair<std::string, SettingValue>> extras = {
        {"typingPack", std::string("clicky")}, {"spatialSound", true}};
    EXPECT_EQ(rig.changes, extras);
    rig.changes.clear();
    rig.settings.restoreDefaults(); // the Kept ones (pack, stereo) stay as chosen
    std::size_t restored = 0;
    for (const SettingInfo& info : settingInfos()) {
        restored += info.restoredByDefaults ? 1 : 0;
    }
    EXPECT_EQ(rig.changes.size(), restored);
}

} // namespace
} // namespace kivo::test
