// Guards what the session bus may do to the settings: values by stored key with the store's
// validation and the volumes' documented range (a refusal changes and writes nothing), muting
// that restores exactly what it replaced, and one change announcement per assignment from any
// source.
#include "app/instance/SettingsControl.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace kivo::test {
namespace {

struct Rig {
    Rig()
        : queue(clock), settings(store, queue, snapshot, log),
          control(settings, [this](const std::string& id) { return imported.count(id) > 0; }) {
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
    // The 25 in table order, then the two stored beside them.
    ASSERT_EQ(rig.control.keys().size(), 27u);
    EXPECT_EQ(rig.control.keys()[1], "hapticsMasterEnabled");
    EXPECT_EQ(rig.control.keys()[24], settingInfos().back().key);
    EXPECT_EQ(rig.control.keys()[25], "typingPack");
    EXPECT_EQ(rig.control.keys()[26], "spatialSound");
    EXPECT_EQ(rig.control.get("volume").value, SettingValue(0.8));
    EXPECT_EQ(rig.control.set("hapticsEnabled", false), ""); // the stored key of scrollHaptics
    EXPECT_FALSE(rig.settings.scrollHaptics());
    EXPECT_TRUE(rig.settings.hapticsEnabled());
    EXPECT_EQ(rig.control.set("volume", std::int64_t{1}), ""); // an integer for a volume
    EXPECT_EQ(rig.settings.volume(), 1.0);
    EXPECT_EQ(rig.control.set("gestureTheme", std::string("Glass Swipe")), "");
    EXPECT_EQ(rig.control.get("gestureTheme").value, SettingValue(std::string("Glass Swipe")));
}

TEST(SettingsControl, RefusesWhatTheSettingDoesNotTakeAndChangesNothing) {
    struct Case {
        std::string key;
        SettingValue value;
        std::string error;
    };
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
        {"scrollHaptics", true, "No setting has the key 'scrollHaptics'; Keys lists the 27 keys."},
        {"spatialSound", std::string("on"),
         "'spatialSound' takes a boolean (true or false), not a string."},
        {"typingPack", true,
         "'typingPack' takes \"\" (the built-in sounds) or the id of an imported pack, not a "
         "boolean."},
        {"typingPack", std::string("nosuchpack"),
         "'typingPack' takes \"\" (the built-in sounds) or the id of an imported pack; "
         "\"nosuchpack\" is no imported pack (kivo pack list shows them)."},
        {"typingPack", std::string("../clicky"),
         "'typingPack' takes \"\" (the built-in sounds) or the id of an imported pack; "
         "\"../clicky\" is no imported pack (kivo pack list shows them)."},
    };
    for (const auto& [key, value, error] : cases) {
        Rig rig;
        const auto writesBefore = rig.store.writes().size();
        EXPECT_EQ(rig.control.set(key, value), error) << key;
        EXPECT_EQ(rig.store.writes().size(), writesBefore) << key;
        EXPECT_TRUE(rig.changes.empty()) << key;
        EXPECT_EQ(rig.settings.makeSoundSettings(), Rig().settings.makeSoundSettings()) << key;
        EXPECT_EQ(rig.settings.typingPack(), "") << key;
        EXPECT_FALSE(rig.settings.spatialSound()) << key;
    }
    Rig rig;
    EXPECT_EQ(rig.control.get("Volume").error,
              "No setting has the key 'Volume'; Keys lists the 27 keys.");
    EXPECT_FALSE(rig.control.get("Volume").value.has_value());
}

TEST(SettingsControl, ReadsAndAssignsTheTwoSettingsBesideThe25) {
    Rig rig;
    EXPECT_EQ(rig.control.get("typingPack").value, SettingValue(std::string()));
    EXPECT_EQ(rig.control.get("spatialSound").value, SettingValue(false));
    EXPECT_EQ(rig.control.set("typingPack", std::string("clicky")), "");
    EXPECT_EQ(rig.settings.typingPack(), "clicky");
    EXPECT_EQ(rig.control.set("spatialSound", true), "");
    EXPECT_TRUE(rig.settings.spatialSound());
    EXPECT_EQ(rig.control.get("typingPack").value, SettingValue(std::string("clicky")));
    EXPECT_EQ(rig.control.get("spatialSound").value, SettingValue(true));
    // A pack removed since: asked again at the next Set, so it is refused now.
    rig.imported.clear();
    EXPECT_NE(rig.control.set("typingPack", std::string("clicky")), "");
    EXPECT_EQ(rig.control.set("typingPack", std::string()), ""); // built-in always
    EXPECT_EQ(rig.settings.typingPack(), "");
    // Without a pack lookup only the built-in sounds are accepted.
    SettingsControl noPacks(rig.settings);
    EXPECT_NE(noPacks.set("typingPack", std::string("clicky")), "");
    EXPECT_EQ(noPacks.keys().size(), 27u);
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
    ASSERT_EQ(rig.control.set("voice", std::string("Tok")), "");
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
    rig.settings.restoreDefaults(); // the two beside the 25 stay as chosen
    EXPECT_EQ(rig.changes.size(), 25u);
}

} // namespace
} // namespace kivo::test
