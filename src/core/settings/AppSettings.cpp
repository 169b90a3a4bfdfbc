#include "core/settings/AppSettings.h"

#include "core/util/MainThread.h"

#include <array>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace kivo {

AppSettings::AppSettings(KeyValueStore& store, MainQueue& mainQueue, SettingsSnapshot& snapshot,
                         LogSink& log)
    : store_(store), mainQueue_(mainQueue), snapshot_(snapshot), log_(log),
      self_(std::make_shared<AppSettings*>(this)) {
    assertMainThread();
    // Registration answers for absent keys and is never written; every launch registers again.
    std::array<std::pair<std::string_view, StoredValue>, kSettingCount> defaults{{
#define KIVO_APP_SETTINGS_DEFAULT(property, key, storage, type, fallback, field)                   \
    {key, encodeSetting<type>(fallback)},
        KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_DEFAULT)
#undef KIVO_APP_SETTINGS_DEFAULT
    }};
    store_.registerDefaults(defaults);
    if (const auto reason = store_.unreadableReason()) {
        log_.write("Settings file ignored: " + *reason + " — using the defaults.");
    }

    // Initial values: no notification, no write-back.
#define KIVO_APP_SETTINGS_LOAD(property, key, storage, type, fallback, field)                      \
    property##_ = load<type>(key, fallback);
    KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_LOAD)
#undef KIVO_APP_SETTINGS_LOAD
    // Beside the table: absent or unreadable gives the built-in profile, without a log line
    // (an absent key is the common case; the pack loader logs a pack it cannot find).
    if (auto read = store_.readString(kTypingPackKey);
        read.lookup == KeyValueStore::Lookup::found) {
        typingPack_ = std::move(read.value);
    }
    spatialSound_ = load<bool>(kSpatialSoundKey, false);

    refreshSnapshot();

    // The notification comes before the assignment; the refresh runs as a later main-queue task
    // and so reads the state after it. One task per notification, even on the main thread.
    std::weak_ptr<AppSettings*> weakSelf = self_;
    bag_.push_back(willChange_.subscribe([this, weakSelf] {
        mainQueue_.post([weakSelf] {
            if (auto self = weakSelf.lock()) {
                (*self)->refreshSnapshot();
            }
        });
    }));
}

AppSettings::~AppSettings() = default;

template <typename T> T AppSettings::load(std::string_view key, T fallback) {
    KeyValueStore::Lookup lookup = KeyValueStore::Lookup::absent;
    std::optional<T> loaded;
    if constexpr (std::is_same_v<T, bool>) {
        auto read = store_.readBool(key);
        lookup = read.lookup;
        if (lookup == KeyValueStore::Lookup::found) {
            loaded = read.value;
        }
    } else if constexpr (std::is_same_v<T, double>) {
        auto read = store_.readDouble(key);
        lookup = read.lookup;
        if (lookup == KeyValueStore::Lookup::found) {
            loaded = read.value;
        }
    } else if constexpr (std::is_same_v<T, HapticPattern>) {
        // 1 and 2 name their case; every other integer gives generic.
        fallback = HapticPattern::generic;
        auto read = store_.readInteger(key);
        lookup = read.lookup;
        if (lookup == KeyValueStore::Lookup::found) {
            loaded = hapticPatternFromRawValue(read.value);
        }
    } else {
        // Exact, case-sensitive raw value; anything else gives the first case.
        static_assert(kIsRawStringSetting<T>);
        fallback = allCases<T>().front();
        auto read = store_.readString(key);
        lookup = read.lookup;
        if (lookup == KeyValueStore::Lookup::found) {
            loaded = fromRawValue<T>(read.value);
        }
    }
    if (loaded) {
        return *loaded;
    }
    if (lookup != KeyValueStore::Lookup::absent) {
        log_.write("Setting \"" + std::string(key) +
                   "\" holds a value that cannot be read — using " +
                   describe(encodeSetting<T>(fallback)) +
                   "; the stored value is kept until the setting is changed.");
    }
    return fallback;
}

void AppSettings::persist(std::string_view key, const SettingValue& value) {
    assertMainThread();
    struct Writer {
        KeyValueStore& store;
        std::string_view key;
        KeyValueStore::WriteOutcome operator()(bool b) const { return store.setBool(key, b); }
        KeyValueStore::WriteOutcome operator()(double d) const { return store.setDouble(key, d); }
        KeyValueStore::WriteOutcome operator()(std::int64_t i) const {
            return store.setInteger(key, i);
        }
        KeyValueStore::WriteOutcome operator()(const std::string& s) const {
            return store.setString(key, s);
        }
    };
    KeyValueStore::WriteOutcome outcome = std::visit(Writer{store_, key}, value);
    // One line per run of failures: a slider dragged over an unwritable file would otherwise
    // log every step.
    if (!outcome.saved && !lastWriteFailed_) {
        log_.write("Settings could not be saved (" + outcome.problem +
                   ") — changes hold until Kivo quits.");
    }
    lastWriteFailed_ = !outcome.saved;
}

void AppSettings::refreshSnapshot() {
    snapshot_.replace(makeSoundSettings());
}

Subscription AppSettings::onWillChange(std::function<void()> observer) {
    assertMainThread();
    return willChange_.subscribe(std::move(observer));
}

SettingValue AppSettings::value(SettingId id) const {
    assertMainThread();
    switch (id) {
#define KIVO_APP_SETTINGS_VALUE(property, key, storage, type, fallback, field)                     \
    case SettingId::property:                                                                      \
        return encodeSetting<type>(property##_);
        KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_VALUE)
#undef KIVO_APP_SETTINGS_VALUE
    }
    return {};
}

bool AppSettings::setValue(SettingId id, const SettingValue& value) {
    assertMainThread();
    switch (id) {
#define KIVO_APP_SETTINGS_SET_VALUE(property, key, storage, type, fallback, field)                 \
    case SettingId::property:                                                                      \
        if (auto decoded = decodeSetting<type>(value)) {                                           \
            this->property(*decoded);                                                              \
            return true;                                                                           \
        }                                                                                          \
        return false;
        KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_SET_VALUE)
#undef KIVO_APP_SETTINGS_SET_VALUE
    }
    return false;
}

Subscription AppSettings::subscribe(SettingId id,
                                    std::function<void(const SettingValue&)> observer) {
    assertMainThread();
    switch (id) {
#define KIVO_APP_SETTINGS_SUBSCRIBE(property, key, storage, type, fallback, field)                 \
    case SettingId::property:                                                                      \
        return property##Changes(                                                                  \
            [observer = std::move(observer)](type v) { observer(encodeSetting<type>(v)); });
        KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_SUBSCRIBE)
#undef KIVO_APP_SETTINGS_SUBSCRIBE
    }
    return {};
}

void AppSettings::restoreDefaults() {
    assertMainThread();
#define KIVO_APP_SETTINGS_RESTORE(property, key, storage, type, fallback, field)                   \
    this->property(fallback);
    KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_RESTORE)
#undef KIVO_APP_SETTINGS_RESTORE
}

void AppSettings::typingPack(std::string packId) {
    assertMainThread();
    typingPack_ = std::move(packId);
    persist(kTypingPackKey, SettingValue(typingPack_));
    typingPackStream_.emit(typingPack_);
}

Subscription AppSettings::typingPackChanges(std::function<void(const std::string&)> observer) {
    assertMainThread();
    observer(typingPack_);
    return typingPackStream_.subscribe(std::move(observer));
}

void AppSettings::spatialSound(bool on) {
    assertMainThread();
    spatialSound_ = on;
    persist(kSpatialSoundKey, SettingValue(on));
    spatialSoundStream_.emit(on);
}

Subscription AppSettings::spatialSoundChanges(std::function<void(bool)> observer) {
    assertMainThread();
    observer(spatialSound_);
    return spatialSoundStream_.subscribe(std::move(observer));
}

SoundSettings AppSettings::makeSoundSettings() const {
    assertMainThread();
    SoundSettings settings;
#define KIVO_APP_SETTINGS_FIELD(property, key, storage, type, fallback, field)                     \
    settings.field = property##_;
    KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_FIELD)
#undef KIVO_APP_SETTINGS_FIELD
    return settings;
}

} // namespace kivo
