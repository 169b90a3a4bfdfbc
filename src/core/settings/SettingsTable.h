#pragma once

// The 25 user settings, defined once. Every place that needs the whole list — the SoundSettings
// record, the settings store's registration, loading, persisting and restore, the snapshot
// mapping and the settings window's bindings — expands this table instead of repeating it.
//
// Columns: X(property, "user-defaults key", Storage, C++ type, registered default, snapshot field)
//   Storage: Bool (boolean), Double (64-bit float), Integer (HapticPattern's raw integer),
//            RawString (an enumeration stored as its raw-value string).
// Three keys differ from their property: hapticsEnabled is stored under "hapticsMasterEnabled",
// scrollHaptics under "hapticsEnabled", and the scroll volume property `volume` fills the
// snapshot field `scrollVolume`. The stored format depends on these keys: never rename them.
// Order is declaration order: registration, loading, the snapshot's fields and restore follow it.

#define KIVO_SETTINGS_TABLE(X)                                                                     \
    X(masterEnabled, "masterEnabled", Bool, bool, true, masterEnabled)                             \
    X(hapticsEnabled, "hapticsMasterEnabled", Bool, bool, true, hapticsEnabled)                    \
    X(hapticPattern, "hapticPattern", Integer, HapticPattern, HapticPattern::generic,              \
      hapticPattern)                                                                               \
    X(hapticTickVolume, "hapticTickVolume", Double, double, 0.35, hapticTickVolume)                \
    X(hapticTickSound, "hapticTickSound", RawString, HapticTickSound, HapticTickSound::metallic,   \
      hapticTickSound)                                                                             \
    X(scrollEnabled, "scrollEnabled", Bool, bool, true, scrollEnabled)                             \
    X(voice, "voice", RawString, Voice, Voice::wub, voice)                                         \
    X(volume, "volume", Double, double, 0.8, scrollVolume)                                         \
    X(scrollHaptics, "hapticsEnabled", Bool, bool, true, scrollHaptics)                            \
    X(typingEnabled, "typingEnabled", Bool, bool, true, typingEnabled)                             \
    X(typingVolume, "typingVolume", Double, double, 0.6, typingVolume)                             \
    X(typingProfile, "typingProfile", RawString, TypingProfile, TypingProfile::modern,             \
      typingProfile)                                                                               \
    X(typingHaptics, "typingHaptics", Bool, bool, false, typingHaptics)                            \
    X(typingRepeat, "typingRepeat", Bool, bool, true, typingRepeat)                                \
    X(mouseEnabled, "mouseEnabled", Bool, bool, true, mouseEnabled)                                \
    X(mouseVolume, "mouseVolume", Double, double, 0.4, mouseVolume)                                \
    X(mouseTheme, "mouseTheme", RawString, MouseTheme, MouseTheme::standard, mouseTheme)           \
    X(mouseHaptics, "mouseHaptics", Bool, bool, true, mouseHaptics)                                \
    X(dragEnabled, "dragEnabled", Bool, bool, true, dragEnabled)                                   \
    X(dragVolume, "dragVolume", Double, double, 0.3, dragVolume)                                   \
    X(dragHaptics, "dragHaptics", Bool, bool, true, dragHaptics)                                   \
    X(gestureEnabled, "gestureEnabled", Bool, bool, true, gestureEnabled)                          \
    X(gestureVolume, "gestureVolume", Double, double, 0.4, gestureVolume)                          \
    X(gestureTheme, "gestureTheme", RawString, GestureTheme, GestureTheme::soft, gestureTheme)     \
    X(gestureHaptics, "gestureHaptics", Bool, bool, true, gestureHaptics)
