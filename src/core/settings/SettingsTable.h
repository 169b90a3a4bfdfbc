#pragma once

// Every user setting, defined once. Every place that needs the whole list — the SoundSettings
// record, the settings store's registration, loading, persisting and restore, the snapshot
// mapping, the checks of values from outside, the settings window's bindings, the session bus
// and `kivo ctl` — expands this table instead of repeating it. Adding a setting is one row here
// plus its control in the window.
//
// Columns: X(property, "stored key", Storage, C++ type, registered default, snapshot field,
//            Scope, Reset)
//   Storage: Bool (boolean), Double (64-bit float, documented 0 … 1: a volume; typingPackLevel
//            alone is in dB, −12 … 12, SettingInfo.h's documentedRange),
//            Integer (HapticPattern's raw integer), RawString (an enumeration stored as its
//            raw-value string), String (free text, at most setting_limits::kMaxTextBytes),
//            List (texts, each an item of the row's C++ type: AppQuietRules.h).
//   Scope:   Snapshot — copied into SoundSettings, which the input and audio threads read; an
//            assignment refreshes the snapshot. Store — held by the store only (a String cannot
//            be in the fixed-size snapshot); its readers follow the change stream. The snapshot
//            field column names the SoundSettings member of Snapshot rows and is unused (the
//            property again) for Store rows.
//   Reset:   Restored — Restore Defaults assigns the registered default. Kept — it stays as the
//            user chose (the sound pack, stereo placement).
// Three keys differ from their property: hapticsEnabled is stored under "hapticsMasterEnabled",
// scrollHaptics under "hapticsEnabled", and the scroll volume property `volume` fills the
// snapshot field `scrollVolume`. The stored format depends on these keys: never rename them.
// Order is declaration order: registration, loading, the snapshot's fields, restore, the bus's
// Keys and `kivo ctl list` follow it.

#define KIVO_SETTINGS_TABLE(X)                                                                     \
    X(masterEnabled, "masterEnabled", Bool, bool, true, masterEnabled, Snapshot, Restored)         \
    X(hapticsEnabled, "hapticsMasterEnabled", Bool, bool, true, hapticsEnabled, Snapshot,          \
      Restored)                                                                                    \
    X(hapticPattern, "hapticPattern", Integer, HapticPattern, HapticPattern::generic,              \
      hapticPattern, Snapshot, Restored)                                                           \
    X(hapticTickVolume, "hapticTickVolume", Double, double, 0.35, hapticTickVolume, Snapshot,      \
      Restored)                                                                                    \
    X(hapticTickSound, "hapticTickSound", RawString, HapticTickSound, HapticTickSound::metallic,   \
      hapticTickSound, Snapshot, Restored)                                                         \
    X(scrollEnabled, "scrollEnabled", Bool, bool, true, scrollEnabled, Snapshot, Restored)         \
    X(voice, "voice", RawString, Voice, Voice::wub, voice, Snapshot, Restored)                     \
    X(volume, "volume", Double, double, 0.8, scrollVolume, Snapshot, Restored)                     \
    X(scrollHaptics, "hapticsEnabled", Bool, bool, true, scrollHaptics, Snapshot, Restored)        \
    X(typingEnabled, "typingEnabled", Bool, bool, true, typingEnabled, Snapshot, Restored)         \
    X(typingVolume, "typingVolume", Double, double, 0.6, typingVolume, Snapshot, Restored)         \
    X(typingProfile, "typingProfile", RawString, TypingProfile, TypingProfile::modern,             \
      typingProfile, Snapshot, Restored)                                                           \
    X(typingHaptics, "typingHaptics", Bool, bool, false, typingHaptics, Snapshot, Restored)        \
    X(typingRepeat, "typingRepeat", Bool, bool, true, typingRepeat, Snapshot, Restored)            \
    X(mouseEnabled, "mouseEnabled", Bool, bool, true, mouseEnabled, Snapshot, Restored)            \
    X(mouseVolume, "mouseVolume", Double, double, 0.4, mouseVolume, Snapshot, Restored)            \
    X(mouseTheme, "mouseTheme", RawString, MouseTheme, MouseTheme::standard, mouseTheme, Snapshot, \
      Restored)                                                                                    \
    X(mouseHaptics, "mouseHaptics", Bool, bool, true, mouseHaptics, Snapshot, Restored)            \
    X(dragEnabled, "dragEnabled", Bool, bool, true, dragEnabled, Snapshot, Restored)               \
    X(dragVolume, "dragVolume", Double, double, 0.3, dragVolume, Snapshot, Restored)               \
    X(dragHaptics, "dragHaptics", Bool, bool, true, dragHaptics, Snapshot, Restored)               \
    X(gestureEnabled, "gestureEnabled", Bool, bool, true, gestureEnabled, Snapshot, Restored)      \
    X(gestureVolume, "gestureVolume", Double, double, 0.4, gestureVolume, Snapshot, Restored)      \
    X(gestureTheme, "gestureTheme", RawString, GestureTheme, GestureTheme::soft, gestureTheme,     \
      Snapshot, Restored)                                                                          \
    X(gestureHaptics, "gestureHaptics", Bool, bool, true, gestureHaptics, Snapshot, Restored)      \
    /* The keyboard sound pack: an imported pack's id, "" for the built-in sounds of            */ \
    /* typingProfile. The input thread gets the pack's sounds through TypingPackSelection.      */ \
    X(typingPack, "typingPack", String, std::string, "", typingPack, Store, Kept)                  \
    /* Stereo placement of the sounds; the sample player follows the change stream. Off: every  */ \
    /* sound is the mono mix on both channels.                                                  */ \
    X(spatialSound, "spatialSound", Bool, bool, false, spatialSound, Store, Kept)                  \
    /* Quiet while an application records from a microphone (a call), silencing what          */   \
    /* quietInCallsScope says; the call watcher follows the change streams.                    */  \
    X(quietInCalls, "quietInCalls", Bool, bool, false, quietInCalls, Store, Restored)              \
    X(quietInCallsScope, "quietInCallsScope", RawString, CallQuietScope, CallQuietScope::typing,   \
      quietInCallsScope, Store, Restored)                                                          \
    /* Quiet, sound and pulses, while GameMode reports a game running.                          */ \
    X(quietInGames, "quietInGames", Bool, bool, false, quietInGames, Store, Restored)              \
    /* A key's release sound (KeyReleaseSounds): by default a sound pack's, where it has them.  */ \
    X(keyReleaseSounds, "keyReleaseSounds", RawString, KeyReleaseSounds,                           \
      KeyReleaseSounds::automatic, keyReleaseSounds, Snapshot, Restored)                           \
    /* Typing sounds and pulses pause while the keyboard focus is in a password field (the      */ \
    /* accessibility bus says so) or in a known password prompt's window.                      */  \
    X(quietInPasswordFields, "quietInPasswordFields", Bool, bool, true, quietInPasswordFields,     \
      Store, Restored)                                                                             \
    /* Quiet, sound and pulses, while a full-screen window has the keyboard focus.              */ \
    X(quietInFullScreen, "quietInFullScreen", Bool, bool, false, quietInFullScreen, Store,         \
      Restored)                                                                                    \
    /* Applications that keep Kivo quiet while they have the focus, each with what it silences */  \
    /* (AppQuietRules.h). Kept by Restore Defaults: a list the user built by hand.              */ \
    X(quietApps, "quietApps", List, AppQuietRules, AppQuietRules{}, quietApps, Store, Kept)        \
    /* The selected sound pack's Level in dB, -12 ... 12, on top of the level its import       */  \
    /* measured (which brings it to the built-in profiles' loudness).                           */ \
    X(typingPackLevel, "typingPackLevel", Double, double, 0.0, typingPackLevel, Snapshot,          \
      Restored)                                                                                    \
    /* The output device: a sink's stable name (PulseAudio's sink name, PipeWire's node.name),  */ \
    /* "" to follow the system default; the output routing follows the change streams.          */ \
    X(outputDevice, "outputDevice", String, std::string, "", outputDevice, Store, Restored)        \
    X(outputOnly, "outputOnly", RawString, OutputOnly, OutputOnly::anyDevice, outputOnly, Store,   \
      Restored)                                                                                    \
    /* How much each key's sound varies in pitch and level (TypingVariation, KeyVariation.h).  */  \
    X(typingVariation, "typingVariation", RawString, TypingVariation, TypingVariation::automatic,  \
      typingVariation, Snapshot, Restored)

// Expands its arguments for Snapshot rows only: KIVO_IF_IN_SNAPSHOT(scope, code).
#define KIVO_IF_IN_SNAPSHOT(scope, ...) KIVO_IF_IN_SNAPSHOT_##scope(__VA_ARGS__)
#define KIVO_IF_IN_SNAPSHOT_Snapshot(...) __VA_ARGS__
#define KIVO_IF_IN_SNAPSHOT_Store(...)
// Expands its arguments for rows Restore Defaults resets: KIVO_IF_RESTORED(reset, code).
#define KIVO_IF_RESTORED(reset, ...) KIVO_IF_RESTORED_##reset(__VA_ARGS__)
#define KIVO_IF_RESTORED_Restored(...) __VA_ARGS__
#define KIVO_IF_RESTORED_Kept(...)
