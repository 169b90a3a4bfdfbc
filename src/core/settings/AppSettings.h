#pragma once

#include "core/ports/KeyValueStore.h"
#include "core/ports/LogSink.h"
#include "core/ports/MainQueue.h"
#include "core/settings/ChangeSignal.h"
#include "core/settings/SettingInfo.h"
#include "core/settings/SettingsSnapshot.h"
#include "core/settings/SoundSettings.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// The one persisted, observable store of the 25 user settings.
//
// Threads: main thread only — construction, every read and assignment, subscriptions and
// destruction. The input and audio threads never touch it; they read the SettingsSnapshot,
// which this store replaces as a whole one main-queue turn after every assignment.
//
// Every assignment, even of the value the property already holds, runs in this order:
//   1. the will-change notification (observers see the old value),
//   2. the property takes the value,
//   3. the value is written to the key-value store under the setting's key,
//   4. the property's change stream delivers the new value,
// and the will-change notification posts one snapshot refresh to the main queue: there is no
// coalescing, so n assignments give n later refreshes, each copying all 25 fields.
//
// Loading never writes: a stored value that cannot be read (wrong type, garbage text, a raw
// value that names no case) loads the fallback — the registered default, which is also each
// enumeration's first case and `generic` for the haptic pattern — logs one line, and stays in
// the store untouched until the property is next assigned.
//
// A write the store could not persist is logged once per run of failures; the in-memory value
// holds regardless.
class AppSettings {
public:
    // Registers the defaults, loads all 25 settings and fills `snapshot` before returning.
    // The collaborators must outlive the store; tasks already posted to `mainQueue` become
    // no-ops once the store is destroyed.
    AppSettings(KeyValueStore& store, MainQueue& mainQueue, SettingsSnapshot& snapshot,
                LogSink& log);
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // Per setting, generated from the table:
    //   T property() const;                  the current value
    //   void property(T value);              an assignment (see the order above)
    //   Subscription property##Changes(f);   f(current value) at once, then f(each assigned value)
#define KIVO_APP_SETTINGS_ACCESSORS(property, key, storage, type, fallback, field)                 \
    type property() const {                                                                        \
        return property##_;                                                                        \
    }                                                                                              \
    void property(type value) {                                                                    \
        willChange_.emit();                                                                        \
        property##_ = value;                                                                       \
        persist(key, encodeSetting<type>(value));                                                  \
        property##Stream_.emit(value);                                                             \
    }                                                                                              \
    [[nodiscard]] Subscription property##Changes(std::function<void(type)> observer) {             \
        observer(property##_);                                                                     \
        return property##Stream_.subscribe(std::move(observer));                                   \
    }
    KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_ACCESSORS)
#undef KIVO_APP_SETTINGS_ACCESSORS

    // The keyboard sound pack, stored beside the 25 under its own key. Not part of the
    // snapshot (the input thread gets the pack's sounds through TypingPackSelection instead),
    // so an assignment persists and streams the value but posts no snapshot refresh and emits
    // no will-change notification. Empty (the default, also for an absent or unreadable key):
    // the built-in sounds of `typingProfile`. Main thread, like the rest.
    static constexpr std::string_view kTypingPackKey = "typingPack";
    const std::string& typingPack() const {
        return typingPack_;
    }
    void typingPack(std::string packId);
    [[nodiscard]] Subscription typingPackChanges(std::function<void(const std::string&)> observer);

    // Stereo placement of the sounds, stored beside the 25 under its own key in the same way:
    // persisted and streamed, no snapshot field (the sample player follows the stream), no
    // will-change notification, not reset by restoreDefaults. False (the default, also for an
    // absent key; an unreadable one logs): every sound is the mono mix on both channels.
    static constexpr std::string_view kSpatialSoundKey = "spatialSound";
    bool spatialSound() const {
        return spatialSound_;
    }
    void spatialSound(bool on);
    [[nodiscard]] Subscription spatialSoundChanges(std::function<void(bool)> observer);

    // The will-change notification: called before every assignment takes effect.
    [[nodiscard]] Subscription onWillChange(std::function<void()> observer);

    // Generic, table-driven access in the persisted encoding (bool, double, integer raw value,
    // raw-value string), for bindings that walk settingInfos().
    SettingValue value(SettingId id) const;
    // Assigns through the ordinary path. Returns false and changes nothing when `value` has the
    // wrong type for the setting or names no case of its enumeration.
    bool setValue(SettingId id, const SettingValue& value);
    // Like the typed change streams: the current value at once, then each assigned value.
    [[nodiscard]] Subscription subscribe(SettingId id,
                                         std::function<void(const SettingValue&)> observer);

    // Assigns every setting its registered default, in table order, through the ordinary
    // assignment: all 25 keys are written and 25 refreshes are posted. The sound pack is no
    // one of the 25 and stays as chosen.
    void restoreDefaults();

    // The current values as the snapshot record, field by field; nothing clamped or converted.
    SoundSettings makeSoundSettings() const;

private:
    template <typename T> T load(std::string_view key, T fallback);
    void persist(std::string_view key, const SettingValue& value);
    void refreshSnapshot();

    KeyValueStore& store_;
    MainQueue& mainQueue_;
    SettingsSnapshot& snapshot_;
    LogSink& log_;
    bool lastWriteFailed_ = false;

    ChangeSignal<> willChange_;
#define KIVO_APP_SETTINGS_MEMBERS(property, key, storage, type, fallback, field)                   \
    type property##_ = fallback;                                                                   \
    ChangeSignal<type> property##Stream_;
    KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_MEMBERS)
#undef KIVO_APP_SETTINGS_MEMBERS

    std::string typingPack_;
    ChangeSignal<std::string> typingPackStream_;
    bool spatialSound_ = false;
    ChangeSignal<bool> spatialSoundStream_;

    // Posted refreshes hold this weakly: once the store is gone they do nothing.
    std::shared_ptr<AppSettings*> self_;
    // Keeps the store's own will-change subscription alive for its lifetime.
    std::vector<Subscription> bag_;
};

} // namespace kivo
