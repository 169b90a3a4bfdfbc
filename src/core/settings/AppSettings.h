#pragma once

#include "core/ports/KeyValueStore.h"
#include "core/ports/LogSink.h"
#include "core/ports/MainQueue.h"
#include "core/settings/ChangeSignal.h"
#include "core/settings/SettingInfo.h"
#include "core/settings/SettingRules.h"
#include "core/settings/SettingsSnapshot.h"
#include "core/settings/SoundSettings.h"
#include "core/util/MainThread.h"
#include "core/util/Result.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// The one persisted, observable store of every user setting (SettingsTable.h).
//
// Threads: main thread only — construction, every read and assignment, subscriptions and
// destruction. The input and audio threads never touch it; they read the SettingsSnapshot,
// which this store replaces as a whole one main-queue turn after every assignment of a
// Snapshot row.
//
// Every assignment, even of the value the property already holds, runs in this order:
//   1. the will-change notification, for Snapshot rows (observers see the old value),
//   2. the property takes the value,
//   3. the value goes into the key-value store under the setting's key, and the store saves
//      (see Saving),
//   4. the property's change stream delivers the new value,
// and the will-change notification posts one snapshot refresh to the main queue: there is no
// coalescing, so n assignments give n later refreshes, each copying the whole snapshot.
//
// Loading never writes: a stored value that cannot be read (wrong type, garbage text) or that
// the setting does not take (SettingRules.h: a raw value that names no case, a volume that is
// not a finite number) loads the fallback — the registered default, which is also each
// enumeration's first case and `generic` for the haptic pattern — logs one line, and stays in the
// file untouched until the property is next assigned. A finite volume outside 0…1 loads as stored
// (a hand-edited file keeps its value; the player clamps it where it plays): only the bus and the
// window refuse it.
//
// Saving: a save writes the whole state (KeyValueStore). Save::now saves before the assignment
// returns, so a value set over the session bus or by a discrete control is on disk when the
// change is acknowledged. Save::coalesced, for a control being dragged, saves at once when no
// save happened in the last kCoalescedSaveSeconds and otherwise once that time is up, so a drag
// writes the file at most once per 300 ms; finishDrag() saves what is left when the drag ends.
// A save that fails is logged once per run of failures and reported by saveProblem() until a
// save succeeds; the values in memory hold regardless.
class AppSettings {
public:
    enum class Save : std::uint8_t {
        now,       // written before the assignment returns
        coalesced, // a dragged control: at most once per kCoalescedSaveSeconds
    };
    static constexpr double kCoalescedSaveSeconds = 0.3;

    // A check a setting's value must pass beyond the table's rules, from the application
    // (typingPack: the id names an imported pack): success, or one sentence saying why not.
    using Acceptance = std::function<Result<void>(const SettingValue&)>;

    // Registers the defaults, loads every setting and fills `snapshot` before returning.
    // The collaborators must outlive the store; tasks already posted to `mainQueue` become
    // no-ops once the store is destroyed.
    AppSettings(KeyValueStore& store, MainQueue& mainQueue, SettingsSnapshot& snapshot,
                LogSink& log);
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // Per setting, generated from the table:
    //   T property() const;                   the current value
    //   void property(T value, Save save);    an in-process assignment (see the order above);
    //                                         the value is carried as given (a volume of 1.7
    //                                         too: the player clamps it)
    //   Subscription property##Changes(f);    f(current value) at once, then f(each assigned)
#define KIVO_APP_SETTINGS_ACCESSORS(property, key, storage, type, fallback, field, scope, reset)   \
    const type& property() const {                                                                 \
        return property##_;                                                                        \
    }                                                                                              \
    void property(type value, Save save = Save::now) {                                             \
        assertMainThread();                                                                        \
        KIVO_IF_IN_SNAPSHOT(scope, willChange_.emit();)                                            \
        property##_ = std::move(value);                                                            \
        store_.put(key, encodeSetting<type>(property##_));                                         \
        saveAfterAssignment(save);                                                                 \
        property##Stream_.emit(property##_);                                                       \
    }                                                                                              \
    [[nodiscard]] Subscription property##Changes(std::function<void(const type&)> observer) {      \
        assertMainThread();                                                                        \
        observer(property##_);                                                                     \
        return property##Stream_.subscribe(std::move(observer));                                   \
    }
    KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_ACCESSORS)
#undef KIVO_APP_SETTINGS_ACCESSORS

    // The will-change notification: called before every assignment of a Snapshot row.
    [[nodiscard]] Subscription onWillChange(std::function<void()> observer);

    // Generic, table-driven access in the persisted encoding (bool, double, integer raw value,
    // string), for bindings that walk settingInfos().
    SettingValue value(SettingId id) const;
    // An assignment from outside the process (the settings window, the session bus): the value
    // must pass the table's rules (SettingRules.h) and the setting's acceptance check. Refused:
    // the refusal, and nothing changed or written. Taken: the value as the setting holds it, and
    // with Save::now saveProblem() says whether it reached the disk.
    Result<SettingValue> assign(SettingId id, const SettingValue& value, Save save = Save::now);
    // Installs (or, empty, removes) the acceptance check of one setting.
    void setAcceptance(SettingId id, Acceptance check);
    // Like the typed change streams: the current value at once, then each assigned value.
    [[nodiscard]] Subscription subscribe(SettingId id,
                                         std::function<void(const SettingValue&)> observer);

    // The drag of a control that assigned with Save::coalesced ended: saves now if an
    // assignment is not on disk yet.
    void finishDrag();

    // Why the settings on disk are not the ones in memory ("~/.config/Kivo/Kivo.conf cannot be
    // written"): set by a failed save, "" again after the next save that succeeds.
    const std::string& saveProblem() const {
        return saveProblem_;
    }
    // f(current problem) at once, then f(each change of it).
    [[nodiscard]] Subscription saveProblemChanges(std::function<void(const std::string&)> observer);

    // Assigns every setting whose Reset column says Restored its registered default, in table
    // order, through the ordinary assignment (each notifies and streams), and saves once: every
    // one of their keys is written. The Kept ones (the sound pack, stereo placement) stay as
    // chosen.
    void restoreDefaults();

    // The current values of the Snapshot rows as the snapshot record, field by field; nothing
    // clamped or converted.
    SoundSettings makeSoundSettings() const;

private:
    template <typename T> T load(std::string_view key, SettingId id, T fallback);
    void saveAfterAssignment(Save save);
    void saveNow();
    void closeCoalescingWindow();
    void refreshSnapshot();

    KeyValueStore& store_;
    MainQueue& mainQueue_;
    SettingsSnapshot& snapshot_;
    LogSink& log_;

    // Saving. `unsaved_`: an assignment is not on disk yet. `windowOpen_`: a save happened less
    // than kCoalescedSaveSeconds ago, so a coalesced assignment waits for the window to close.
    bool restoring_ = false; // restoreDefaults saves once, after its last assignment
    bool unsaved_ = false;
    bool windowOpen_ = false;
    std::string saveProblem_;
    ChangeSignal<std::string> saveProblemStream_;

    ChangeSignal<> willChange_;
#define KIVO_APP_SETTINGS_MEMBERS(property, key, storage, type, fallback, field, scope, reset)     \
    type property##_ = fallback;                                                                   \
    ChangeSignal<type> property##Stream_;
    KIVO_SETTINGS_TABLE(KIVO_APP_SETTINGS_MEMBERS)
#undef KIVO_APP_SETTINGS_MEMBERS
    std::array<Acceptance, kSettingCount> acceptance_;

    // Posted tasks hold this weakly: once the store is gone they do nothing.
    std::shared_ptr<AppSettings*> self_;
    // Keeps the store's own will-change subscription alive for its lifetime.
    std::vector<Subscription> bag_;
};

} // namespace kivo
