#pragma once

// What the session-bus interface may do with the settings: read and assign the 25 settings and
// the two stored beside them (typingPack, spatialSound) by their stored keys, with the store's
// own validation plus the documented range of the volumes and, for typingPack, the packs that
// are imported; mute and unmute; and hear of every assignment from any source. Nothing else of
// the application is reachable through it.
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

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

class SettingsControl {
public:
    using ChangeListener = std::function<void(std::string_view key, const SettingValue& value)>;
    // Whether `id` names an imported sound pack right now (asked on every typingPack Set).
    using PackLookup = std::function<bool(const std::string& id)>;

    // Without `isImportedPack` no pack id is accepted; the built-in sounds ("") always are.
    explicit SettingsControl(AppSettings& settings, PackLookup isImportedPack = {});
    SettingsControl(const SettingsControl&) = delete;
    SettingsControl& operator=(const SettingsControl&) = delete;

    // The 25 stored keys in table order, then typingPack and spatialSound.
    std::vector<std::string> keys() const;

    struct Lookup {
        std::optional<SettingValue> value; // set when the key names a setting
        std::string error;                 // otherwise why not, one sentence
    };
    Lookup get(std::string_view key) const;
    // Empty when assigned; otherwise one sentence saying what the setting takes, and nothing
    // was changed.
    std::string set(std::string_view key, const SettingValue& value);

    bool muted() const;
    void setMuted(bool muted);
    bool toggleMuted(); // returns the new state

    // Called after every assignment of any setting, from any source, with its key and value.
    void setChangeListener(ChangeListener listener) { listener_ = std::move(listener); }

private:
    void announce(SettingId id, const SettingValue& value);
    void announce(std::string_view key, const SettingValue& value);
    std::string setExtra(std::string_view key, const SettingValue& value);

    struct Remembered {
        bool masterEnabled;
        bool hapticsEnabled;
    };

    AppSettings& settings_;
    PackLookup isImportedPack_;
    ChangeListener listener_;
    std::optional<Remembered> beforeMute_;
    std::vector<Subscription> subscriptions_;
    bool subscribing_ = false; // the streams' first delivery is the current value, not a change
};

} // namespace kivo
