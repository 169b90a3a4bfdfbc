#pragma once

#include "core/settings/AppSettings.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kivo::test {

// Every key and registered default exactly as the stored format has them, written out by hand
// so that a typo in the settings table shows up as a difference here.
inline const std::vector<std::pair<std::string_view, StoredValue>>& expectedDefaults() {
    static const std::vector<std::pair<std::string_view, StoredValue>> defaults = {
        {"masterEnabled", true},
        {"hapticsMasterEnabled", true},
        {"hapticPattern", std::int64_t{0}},
        {"hapticTickVolume", 0.35},
        {"hapticTickSound", std::string("Metallic Tick")},
        {"scrollEnabled", true},
        {"voice", std::string("Wub")},
        {"volume", 0.8},
        {"hapticsEnabled", true},
        {"typingEnabled", true},
        {"typingVolume", 0.6},
        {"typingProfile", std::string("Modern Mechanical")},
        {"typingHaptics", false},
        {"typingRepeat", true},
        {"mouseEnabled", true},
        {"mouseVolume", 0.4},
        {"mouseTheme", std::string("Standard Mouse Click")},
        {"mouseHaptics", true},
        {"dragEnabled", true},
        {"dragVolume", 0.3},
        {"dragHaptics", true},
        {"gestureEnabled", true},
        {"gestureVolume", 0.4},
        {"gestureTheme", std::string("Soft Swipe")},
        {"gestureHaptics", true},
        {"typingPack", std::string()},
        {"spatialSound", false},
        {"quietInCalls", false},
        {"quietInCallsScope", std::string("typing")},
        {"quietInGames", false},
        {"keyReleaseSounds", std::string("auto")},
        {"quietInPasswordFields", true},
        {"quietInFullScreen", false},
        {"quietApps", StoredList{}},
        {"typingPackLevel", 0.0},
        {"outputDevice", std::string()},
        {"outputOnly", std::string("any")},
        {"typingVariation", std::string("auto")},
    };
    return defaults;
}

// The snapshot value a fresh installation must produce, field by field.
inline SoundSettings expectedDefaultSnapshot() {
    SoundSettings s;
    s.masterEnabled = true;
    s.hapticsEnabled = true;
    s.hapticPattern = HapticPattern::generic;
    s.hapticTickVolume = 0.35;
    s.hapticTickSound = HapticTickSound::metallic;
    s.scrollEnabled = true;
    s.voice = Voice::wub;
    s.scrollVolume = 0.8;
    s.scrollHaptics = true;
    s.typingEnabled = true;
    s.typingVolume = 0.6;
    s.typingProfile = TypingProfile::modern;
    s.typingHaptics = false;
    s.typingRepeat = true;
    s.mouseEnabled = true;
    s.mouseVolume = 0.4;
    s.mouseTheme = MouseTheme::standard;
    s.mouseHaptics = true;
    s.dragEnabled = true;
    s.dragVolume = 0.3;
    s.dragHaptics = true;
    s.gestureEnabled = true;
    s.gestureVolume = 0.4;
    s.gestureTheme = GestureTheme::soft;
    s.gestureHaptics = true;
    return s;
}

// A value unlike the defaults in every field, to prove that something replaced it.
template <typename T> T unlike(T value) {
    if constexpr (std::is_same_v<T, bool>) {
        return !value;
    } else if constexpr (std::is_same_v<T, double>) {
        return value + 0.125;
    } else {
        const auto cases = allCases<T>();
        return cases[(caseIndex(value) + 1) % cases.size()];
    }
}

inline SoundSettings unlikeDefaults() {
    SoundSettings s = expectedDefaultSnapshot();
#define KIVO_TEST_UNLIKE(property, key, storage, type, fallback, field, scope, reset)              \
    KIVO_IF_IN_SNAPSHOT(scope, s.field = unlike(s.field);)
    KIVO_SETTINGS_TABLE(KIVO_TEST_UNLIKE)
#undef KIVO_TEST_UNLIKE
    return s;
}

class AppSettingsTest : public ::testing::Test {
protected:
    AppSettings& open() {
        settings = std::make_unique<AppSettings>(store, queue, snapshot, log);
        return *settings;
    }

    FakeClock clock;
    ManualMainQueue queue{clock};
    InMemoryKeyValueStore store;
    SettingsSnapshot snapshot{unlikeDefaults()};
    CapturingLog log;
    std::unique_ptr<AppSettings> settings;
};

} // namespace kivo::test
