#pragma once

// What the session-bus interface may do with the settings: read and assign every setting of
// the table by its stored key (the store checks each value, AppSettings::assign, and saves it
// before the call returns), mute and unmute, and hear of every assignment from any source.
// Nothing else of the application is reachable through it.
//
// Muted means masterEnabled and hapticsEnabled both false. Muting remembers the two values it
// replaces (in memory only) and unmuting restores them; when there is nothing to restore (the
// application was restarted while muted, or the two were switched off by hand) unmuting turns
// both on, which is what "unmute" asks for. Once either is switched on by any other route the
// remembered values are forgotten. Every change goes through the store's ordinary assignment,
// so it is persisted and announced like a change from the menu.
//
// Threads: main thread only, like the settings store.

#include "core/settings/AppSettings.h"
#include "core/util/Result.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

class SettingsControl {
public:
    using ChangeListener = std::function<void(std::string_view key, const SettingValue& value)>;

    explicit SettingsControl(AppSettings& settings);
    SettingsControl(const SettingsControl&) = delete;
    SettingsControl& operator=(const SettingsControl&) = delete;

    // Every stored key, in table order.
    std::vector<std::string> keys() const;

    // The value, or why the key names no setting (one sentence).
    Result<SettingValue> get(std::string_view key) const;

    // The value as the setting now holds it, or why not (one sentence; nothing changed). Taken,
    // it is saved before this returns, unless saveProblem() says why not.
    Result<SettingValue> set(std::string_view key, const SettingValue& value);
    // The sentence for a change that took effect but could not be saved: "'volume' is set to 0.5
    // but could not be saved (… cannot be written); it holds until Kivo quits."
    std::string unsavedMessage(std::string_view key, const SettingValue& held) const;

    // Why the last save failed ("" when the settings on disk are the ones in memory): muting
    // saves too.
    const std::string& saveProblem() const { return settings_.saveProblem(); }

    bool muted() const;
    void setMuted(bool muted);
    bool toggleMuted(); // returns the new state

    // Called after every assignment of any setting, from any source, with its key and value.
    void setChangeListener(ChangeListener listener) { listener_ = std::move(listener); }

private:
    void announce(SettingId id, const SettingValue& value);

    struct Remembered {
        bool masterEnabled;
        bool hapticsEnabled;
    };

    AppSettings& settings_;
    ChangeListener listener_;
    std::optional<Remembered> beforeMute_;
    std::vector<Subscription> subscriptions_;
    bool subscribing_ = false; // the streams' first delivery is the current value, not a change
};

} // namespace kivo
