#include "core/settings/AppSettings.h"

#include "core/util/MainThread.h"

#include <array>
#include <cmath>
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
#define KIVO_APP_SETTINGS_DEFAULT(property, key, storage, type, fallback, field, scope, reset)     \
    {key, encodeSetting<type>(type(fallback))},
        KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_DEFAULT)
#undef KIVO_APP_SETTINGS_DEFAULT
    }};
    store_.registerDefaults(defaults);
    if (const auto reason = store_.unreadableReason()) {
        log_.write("Settings file ignored: " + *reason + " — using the defaults.");
    }

    // Initial values: no notification, no write-back.
#define KIVO_APP_SETTINGS_LOAD(property, key, storage, type, fallback, field, scope, reset)        \
    property##_ = load<type>(key, SettingId::property, type(fallback));
    KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_LOAD)
#undef KIVO_APP_SETTINGS_LOAD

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

template <typename T> T AppSettings::load(std::string_view key, SettingId id, T fallback) {
    KeyValueStore::Lookup lookup = KeyValueStore::Lookup::absent;
    std::optional<SettingValue> read;
    // Read in the setting's storage type; a wrong type or garbage text is `unreadable`.
    const auto take = [&](auto result) {
        lookup = result.lookup;
        if (lookup == KeyValueStore::Lookup::found) {
            read = SettingValue(std::move(result.value));
        }
    };
    switch (settingInfo(id).storage) {
    case SettingStorage::Bool:
        take(store_.readBool(key));
        break;
    case SettingStorage::Double:
        take(store_.readDouble(key));
        break;
    case SettingStorage::Integer:
        take(store_.readInteger(key));
        break;
    case SettingStorage::RawString:
    case SettingStorage::String:
        take(store_.readString(key));
        break;
    case SettingStorage::List:
        take(store_.readList(key));
        break;
    }
    if (read) {
        // A volume the file holds is taken as it is, even outside 0…1 (a hand-edited file keeps
        // its value; the sample player clamps at use); only a value that is not a finite number
        // is refused. Every other setting follows the window's and the bus's rules: a raw value
        // that names no case is not taken from the file either.
        if (settingInfo(id).storage == SettingStorage::Double) {
            if (const auto number = storedValueAs<double>(*read);
                number && std::isfinite(*number)) {
                if (auto decoded = decodeSetting<T>(SettingValue(*number))) {
                    return *decoded;
                }
            }
        }
        const Result<SettingValue> checked = checkSettingValue(id, *read);
        if (checked) {
            if (auto decoded = decodeSetting<T>(*checked)) {
                return *decoded;
            }
        }
        const std::string why = checked ? "it names no case" : checked.error();
        log_.write("Setting \"" + std::string(key) + "\" holds a value it does not take (" + why +
                   ") — using " + describe(encodeSetting<T>(fallback)) +
                   "; the stored value is kept until the setting is changed.");
        return fallback;
    }
    if (lookup != KeyValueStore::Lookup::absent) {
        log_.write("Setting \"" + std::string(key) +
                   "\" holds a value that cannot be read — using " +
                   describe(encodeSetting<T>(fallback)) +
                   "; the stored value is kept until the setting is changed.");
    }
    return fallback;
}

void AppSettings::saveAfterAssignment(Save save) {
    assertMainThread();
    unsaved_ = true;
    if (restoring_) {
        return; // restoreDefaults saves once, after its last assignment
    }
    if (save == Save::now || !windowOpen_) {
        saveNow();
    }
    if (save == Save::coalesced && !windowOpen_) {
        // No coalesced save before this window closes: a drag writes at most once per window.
        windowOpen_ = true;
        std::weak_ptr<AppSettings*> weakSelf = self_;
        mainQueue_.postAfter(kCoalescedSaveSeconds, [weakSelf] {
            if (auto self = weakSelf.lock()) {
                (*self)->closeCoalescingWindow();
            }
        });
    }
}

void AppSettings::closeCoalescingWindow() {
    windowOpen_ = false;
    if (unsaved_) {
        saveAfterAssignment(Save::coalesced); // saves now and opens the next window
    }
}

void AppSettings::finishDrag() {
    assertMainThread();
    if (unsaved_) {
        saveNow();
    }
}

void AppSettings::saveNow() {
    unsaved_ = false;
    const Result<void> saved = store_.save();
    std::string problem;
    if (!saved) {
        problem = saved.error().empty() ? "the settings could not be saved" : saved.error();
    }
    // One line per run of failures: a slider dragged over an unwritable file would otherwise
    // log every step.
    if (!problem.empty() && saveProblem_.empty()) {
        log_.write("Settings could not be saved (" + problem +
                   ") — changes hold until Kivo quits.");
    }
    if (problem != saveProblem_) {
        saveProblem_ = std::move(problem);
        saveProblemStream_.emit(saveProblem_);
    }
}

Subscription AppSettings::saveProblemChanges(std::function<void(const std::string&)> observer) {
    assertMainThread();
    observer(saveProblem_);
    return saveProblemStream_.subscribe(std::move(observer));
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
#define KIVO_APP_SETTINGS_VALUE(property, key, storage, type, fallback, field, scope, reset)       \
    case SettingId::property:                                                                      \
        return encodeSetting<type>(property##_);
        KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_VALUE)
#undef KIVO_APP_SETTINGS_VALUE
    }
    return {};
}

void AppSettings::setAcceptance(SettingId id, Acceptance check) {
    assertMainThread();
    acceptance_[caseIndex(id)] = std::move(check);
}

Result<SettingValue> AppSettings::assign(SettingId id, const SettingValue& value, Save save) {
    assertMainThread();
    Result<SettingValue> checked = checkSettingValue(id, value);
    if (!checked) {
        return checked;
    }
    if (const Acceptance& accept = acceptance_[caseIndex(id)]) {
        if (const Result<void> accepted = accept(*checked); !accepted) {
            return fail(accepted.error());
        }
    }
    switch (id) {
#define KIVO_APP_SETTINGS_ASSIGN(property, key, storage, type, fallback, field, scope, reset)      \
    case SettingId::property:                                                                      \
        this->property(*decodeSetting<type>(*checked), save);                                      \
        break;
        KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_ASSIGN)
#undef KIVO_APP_SETTINGS_ASSIGN
    }
    return checked;
}

Subscription AppSettings::subscribe(SettingId id,
                                    std::function<void(const SettingValue&)> observer) {
    assertMainThread();
    switch (id) {
#define KIVO_APP_SETTINGS_SUBSCRIBE(property, key, storage, type, fallback, field, scope, reset)   \
    case SettingId::property:                                                                      \
        return property##Changes([observer = std::move(observer)](const type& v) {                 \
            observer(encodeSetting<type>(v));                                                      \
        });
        KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_SUBSCRIBE)
#undef KIVO_APP_SETTINGS_SUBSCRIBE
    }
    return {};
}

void AppSettings::restoreDefaults() {
    assertMainThread();
    restoring_ = true;
#define KIVO_APP_SETTINGS_RESTORE(property, key, storage, type, fallback, field, scope, reset)     \
    KIVO_IF_RESTORED(reset, this->property(type(fallback));)
    KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_RESTORE)
#undef KIVO_APP_SETTINGS_RESTORE
    restoring_ = false;
    saveNow();
}

SoundSettings AppSettings::makeSoundSettings() const {
    assertMainThread();
    SoundSettings settings;
#define KIVO_APP_SETTINGS_FIELD(property, key, storage, type, fallback, field, scope, reset)       \
    KIVO_IF_IN_SNAPSHOT(scope, settings.field = property##_;)
    KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_FIELD)
#undef KIVO_APP_SETTINGS_FIELD
    return settings;
}

} // namespace kivo
